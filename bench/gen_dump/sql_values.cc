/*
 * Builds a 256-entry table that maps each byte either to the letter written after a backslash or
 * to 0, meaning the byte is copied raw. put_escaped and escaped_size both read that table, so
 * their results agree. The timestamp writers format a civil time with fixed-width digits.
 */
#include "sql_values.h"

#include <cstring>

#include "formatting.h"

namespace gen_dump {

SqlQuoting::SqlQuoting(bool escape_tabs) {
  std::memset(esc_map_, 0, sizeof esc_map_);
  esc_map_[0] = '0';
  esc_map_[static_cast<u8>('\n')] = 'n';
  esc_map_[static_cast<u8>('\r')] = 'r';
  esc_map_[static_cast<u8>('\\')] = '\\';
  esc_map_[static_cast<u8>('\'')] = '\'';
  esc_map_[static_cast<u8>('"')] = '"';
  esc_map_[0x1A] = 'Z';
  if (escape_tabs) esc_map_[static_cast<u8>('\t')] = 't';
}

void SqlQuoting::put_escaped(std::string &s, std::string_view v) const {
  const char *p = v.data();
  const size_t n = v.size();
  size_t i = 0;
  // Each pass copies a run of raw bytes with one append, then writes the two-byte escape for the
  // byte that stopped the run; e.g. a'b becomes a\'b.
  while (i < n) {
    size_t j = i;
    while (j < n && !esc_map_[static_cast<u8>(p[j])]) ++j;
    s.append(p + i, j - i);
    if (j < n) {
      char e[2] = {'\\', esc_map_[static_cast<u8>(p[j])]};
      s.append(e, 2);
      ++j;
    }
    i = j;
  }
}

size_t SqlQuoting::escaped_size(std::string_view v) const {
  size_t extra = 0;
  // Each escaped byte adds exactly one byte, its backslash.
  for (char c : v) extra += esc_map_[static_cast<u8>(c)] != 0;
  return v.size() + extra;
}

void put_ts14(std::string &s, u64 t) {
  Civil c = civil(t);
  s += '\'';
  put4(s, c.y);
  put2(s, c.mo);
  put2(s, c.d);
  put2(s, c.h);
  put2(s, c.mi);
  put2(s, c.s);
  s += '\'';
}

void put_ts_sql(std::string &s, u64 t) {
  Civil c = civil(t);
  s += '\'';
  put4(s, c.y);
  s += '-';
  put2(s, c.mo);
  s += '-';
  put2(s, c.d);
  s += ' ';
  put2(s, c.h);
  s += ':';
  put2(s, c.mi);
  s += ':';
  put2(s, c.s);
  s += '\'';
}

}  // namespace gen_dump
