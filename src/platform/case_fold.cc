/*
 * Folds case one code point at a time. An ASCII letter is lowered directly. A well-formed UTF-8
 * sequence is decoded, looked up in a table of fold pairs sorted by code point, and written back
 * as UTF-8. A byte that starts no well-formed sequence is copied alone, and the scan moves on by
 * one byte.
 */
#include "platform/case_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/utf8.h"

namespace {

struct fold_pair {
  uint32_t from;
  uint32_t to;
};

// In code point order, for the binary search.
constexpr fold_pair kFolds[] = {
#include "platform/case_fold_table.inc"
};

uint32_t fold(uint32_t cp) {
  const auto *at = std::lower_bound(std::begin(kFolds), std::end(kFolds), cp,
                                    [](const fold_pair &p, uint32_t c) { return p.from < c; });
  // A code point absent from the table, or past its last entry, folds to itself.
  return at != std::end(kFolds) && at->from == cp ? at->to : cp;
}

// The code point of a well-formed sequence of size bytes.
uint32_t decode(std::string_view s, size_t size) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // Masks the payload bits of the lead byte for its length. For size 3 the mask is 0x0F, so lead
  // 0xE2 gives 2 before the six bits of each continuation byte are shifted in.
  uint32_t value = static_cast<unsigned char>(s[0]) & kLeadBits[size];
  for (size_t i = 1; i < size; ++i)
    value = (value << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
  return value;
}

}  // namespace

std::string case_folded(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
      bytes.remove_prefix(1);
      continue;
    }
    const size_t size = utf8_sequence_size(bytes);
    if (size != 0) {
      char utf8[4];
      out.append(utf8, utf8_encode(fold(decode(bytes, size)), utf8));
    } else {
      out += bytes[0];
    }
    bytes.remove_prefix(size != 0 ? size : 1);
  }
  return out;
}
