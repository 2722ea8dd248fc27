// Making bytes of unknown encoding safe to show as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// bytes with every ill-formed part replaced by U+FFFD: each maximal part of
// a sequence that cannot be completed, and each byte that starts none, gives
// one replacement character (Unicode's recommended practice); well-formed
// UTF-8 comes out unchanged. Allocation failure throws std::bad_alloc.
std::string valid_utf8(std::string_view bytes);

// Bytes of the well-formed UTF-8 sequence bytes begins with: 1 for an
// ASCII byte, 2 to 4 for a longer one, 0 when bytes is empty or begins
// with none (an ill-formed or cut sequence).
size_t utf8_sequence_size(std::string_view bytes);

// Writes the UTF-8 bytes of code point c (below 0x110000) to out, which has
// room for 4; returns how many. Inline: the XML reader calls it for every
// character reference of a text.
inline size_t utf8_encode(uint32_t c, char *out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}
