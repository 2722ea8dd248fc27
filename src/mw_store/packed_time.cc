// Packing a record's time, and reading it back.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "mw_store/packed_time.h"
#include "platform/platform.h"

namespace {

// A MediaWiki timestamp is 14 digits; those become their number, anything
// else a copy of the text as a fixed field of 16 bytes would hold it.
constexpr size_t kTimestampDigits = 14;

std::string_view cut(const char *text, size_t limit) {
  return std::string_view(text, strnlen(text, limit));
}

}  // namespace

packed_time pack_time(text_arena &arena, const char *timestamp) {
  const std::string_view text = cut(timestamp, sizeof(timestamp_text::text) - 1);
  if (text.size() == kTimestampDigits &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    uint64_t number = 0;
    for (char c : text) number = number * 10 + static_cast<uint64_t>(c - '0');
    return packed_time::of(number);
  }
  return packed_time::of(packed_time::kKeptTextBit | arena.keep(text));
}

timestamp_text unpack_time(const text_arena &arena, packed_time packed) {
  timestamp_text out{};
  if (packed.keeps_text()) {
    copy_cut(out.text, sizeof out.text, arena.at(static_cast<uint32_t>(packed.bits())));
    return out;
  }
  uint64_t value = packed.bits();
  for (size_t i = kTimestampDigits; i-- > 0; value /= 10)
    out.text[i] = static_cast<char>('0' + value % 10);
  return out;
}

int text_time_compare(const text_arena &arena, packed_time a, packed_time b) {
  return strcmp(unpack_time(arena, a).text, unpack_time(arena, b).text);
}
