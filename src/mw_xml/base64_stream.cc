/*
 * Decodes base64 a piece at a time, carrying a partly read group of four across calls in the
 * stream's members. A 256-entry table maps each byte to its 6-bit value or to white space, padding
 * or refusal. Once the first '=' arrives, only the padding still due and white space are accepted.
 * finish then writes out the bytes of a last group left unpadded.
 */
#include "mw_xml/base64_stream.h"

namespace {

// These markers lie above every 6-bit value, so decode can tell a data character by v < 64.
enum : uint8_t { kSpace = 64, kPad = 65, kRefused = 66 };

struct decoding_table {
  uint8_t of[256];
  constexpr decoding_table() : of{} {
    for (uint8_t &v : of) v = kRefused;
    for (int c = 0; c < 26; ++c) {
      of['A' + c] = static_cast<uint8_t>(c);
      of['a' + c] = static_cast<uint8_t>(26 + c);
    }
    for (int c = 0; c < 10; ++c) of['0' + c] = static_cast<uint8_t>(52 + c);
    of[static_cast<int>('+')] = 62;
    of[static_cast<int>('/')] = 63;
    of[static_cast<int>(' ')] = kSpace;
    of[static_cast<int>('\t')] = kSpace;
    of[static_cast<int>('\r')] = kSpace;
    of[static_cast<int>('\n')] = kSpace;
    of[static_cast<int>('=')] = kPad;
  }
};

constexpr decoding_table kTable{};

// The bytes of a group cut short after `held` characters (2 or 3).
uint8_t *write_partial(uint32_t bits, uint8_t held, uint8_t *out) {
  // Two characters carry 12 bits, one byte plus 4 bits to drop; three carry 18 bits, two bytes
  // plus 2 to drop.
  if (held == 2) {
    *out++ = static_cast<uint8_t>(bits >> 4);
  } else {
    *out++ = static_cast<uint8_t>(bits >> 10);
    *out++ = static_cast<uint8_t>(bits >> 2);
  }
  return out;
}

}  // namespace

int64_t base64_stream::decode(const char *in, size_t len, uint8_t *out) {
  uint8_t *const start = out;
  uint32_t bits = bits_;
  uint8_t held = held_;
  for (size_t i = 0; i < len; ++i) {
    // The cast to unsigned keeps bytes above 127 from indexing the table with a negative value.
    const uint8_t v = kTable.of[static_cast<uint8_t>(in[i])];
    if (v < 64) {
      if (padded_) return -1;
      bits = bits << 6 | v;
      if (++held == 4) {
        out[0] = static_cast<uint8_t>(bits >> 16);
        out[1] = static_cast<uint8_t>(bits >> 8);
        out[2] = static_cast<uint8_t>(bits);
        out += 3;
        held = 0;
        bits = 0;
      }
    } else if (v == kSpace) {
      continue;
    } else if (v == kPad) {
      if (padded_) {
        if (padding_left_ == 0) return -1;
        --padding_left_;
        continue;
      }
      // Padding after 0 or 1 characters of a group cannot end it, since one character holds under
      // a byte.
      if (held < 2) return -1;
      out = write_partial(bits, held, out);
      padded_ = true;
      // padding_left_ counts the '=' still due after this one: 1 after two characters, 0 after
      // three.
      padding_left_ = static_cast<uint8_t>(3 - held);
      held = 0;
      bits = 0;
    } else {
      return -1;
    }
  }
  bits_ = bits;
  held_ = held;
  return out - start;
}

int64_t base64_stream::finish(uint8_t *out) {
  // Once padded, the data is complete only when every due '=' arrived.
  if (padded_) return padding_left_ == 0 ? 0 : -1;
  if (held_ == 0) return 0;
  if (held_ == 1) return -1;
  return write_partial(bits_, held_, out) - out;
}
