// Making bytes of unknown encoding safe to show as UTF-8.
#pragma once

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
