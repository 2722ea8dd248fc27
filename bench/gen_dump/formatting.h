// Numbers and dates written into the dump's text. std::to_chars and integer
// date arithmetic, never printf or the C library's time functions, so that
// neither the locale nor the time zone can change a byte.
#pragma once

#include <charconv>
#include <string>

#include "int_types.h"

namespace gen_dump {

inline void put_u64(std::string &s, u64 v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr - b);
}
inline void put_i64(std::string &s, int64_t v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr - b);
}

// Epoch seconds -> civil date (UTC).
struct Civil {
  int y, mo, d, h, mi, s;
};
inline Civil civil(u64 t) {
  int64_t days = static_cast<int64_t>(t / 86400);
  u32 sec = static_cast<u32>(t % 86400);
  days += 719468;
  int64_t era = days / 146097;
  u32 doe = static_cast<u32>(days - era * 146097);
  u32 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = static_cast<int64_t>(yoe) + era * 400;
  u32 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  u32 mp = (5 * doy + 2) / 153;
  u32 d = doy - (153 * mp + 2) / 5 + 1;
  u32 m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  return {static_cast<int>(y),
          static_cast<int>(m),
          static_cast<int>(d),
          static_cast<int>(sec / 3600),
          static_cast<int>(sec / 60 % 60),
          static_cast<int>(sec % 60)};
}
inline void put2(std::string &s, int v) {
  s += char('0' + v / 10);
  s += char('0' + v % 10);
}
inline void put4(std::string &s, int v) {
  put2(s, v / 100);
  put2(s, v % 100);
}

}  // namespace gen_dump
