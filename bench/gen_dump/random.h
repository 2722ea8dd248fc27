// The generator's only source of randomness: splitmix64, never the C++
// library's engines or distributions, whose output may differ between
// library versions. Every choice is drawn from a stream seeded by a hash of
// the wiki's seed, a salt naming what is being chosen and the ids it is
// chosen for, so a page's attributes or a revision's text do not depend on
// what was generated before them.
#pragma once

#include "int_types.h"

namespace gen_dump {

inline u64 mix64(u64 z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A hash of up to four numbers, the seed of one independent stream.
inline u64 H(u64 a, u64 b = 0, u64 c = 0, u64 d = 0) {
  u64 x = mix64(a + 0x9E3779B97F4A7C15ULL);
  x = mix64(x ^ (b + 0x632BE59BD9B4E019ULL));
  x = mix64(x ^ (c * 0xD6E8FEB86659FD93ULL + 0x1));
  x = mix64(x ^ (d * 0xA0761D6478BD642FULL + 0x2));
  return x;
}

struct Rng {
  u64 s;
  explicit Rng(u64 seed) : s(seed) {}
  u64 next() {
    s += 0x9E3779B97F4A7C15ULL;
    return mix64(s);
  }
  // Uniform in [0, n), n > 0.
  u32 below(u32 n) { return static_cast<u32>(((next() >> 32) * static_cast<u64>(n)) >> 32); }
  bool pm(u32 per_mille) { return below(1000) < per_mille; }
};

// Salts separating the independent random streams.
enum : u64 {
  kSaltRev = 11,
  kSaltPage = 12,
  kSaltText = 13,
  kSaltBlock = 14,
  kSaltComment = 15,
  kSaltUser = 16,
  kSaltRare = 18,
  kSaltSearch = 19,
  kSaltEdit = 20,
  kSaltLater = 21,
  kSaltHidden = 22,
};

}  // namespace gen_dump
