// A record's time, packed, and its text given back.
#pragma once

#include <cstdint>

#include "mw_store/text_arena.h"

// A revision's time as the dump wrote it, in 48 bits: the 14 digits of a
// MediaWiki timestamp as their number (below 2^47), any other text (cut to
// 15 bytes) as a reference to its copy in the store's arena with the top
// bit set. mw_store_timestamp gives the text back exactly. Kept as 16-bit
// parts so that a record does not round up to 8-byte alignment.
struct packed_time {
  static constexpr uint64_t kKeptTextBit = uint64_t{1} << 47;
  uint16_t parts[3] = {};

  static packed_time of(uint64_t bits) {
    packed_time t;
    for (int i = 0; i < 3; ++i) t.parts[i] = static_cast<uint16_t>(bits >> (16 * i));
    return t;
  }
  uint64_t bits() const {
    return uint64_t{parts[0]} | uint64_t{parts[1]} << 16 | uint64_t{parts[2]} << 32;
  }
  bool keeps_text() const { return (bits() & kKeptTextBit) != 0; }
};

struct timestamp_text {
  char text[16];  // NUL-terminated
};

// The time as the dump wrote it, packed: the arena keeps a text that is no
// MediaWiki timestamp. Allocation failure throws std::bad_alloc.
packed_time pack_time(text_arena &arena, const char *timestamp);
// The text pack_time was given (cut to 15 bytes).
timestamp_text unpack_time(const text_arena &arena, packed_time packed);
// Bytewise order of the texts, as strcmp: <0, 0 or >0.
int text_time_compare(const text_arena &arena, packed_time a, packed_time b);

// The same; two of 14 digits by their numbers, which order them the same
// way (and cost no unpacking: this is what sorting a million revisions
// mostly does).
inline int time_compare(const text_arena &arena, packed_time a, packed_time b) {
  if (!a.keeps_text() && !b.keeps_text()) {
    const uint64_t ta = a.bits(), tb = b.bits();
    return ta == tb ? 0 : ta < tb ? -1 : 1;
  }
  return text_time_compare(arena, a, b);
}
