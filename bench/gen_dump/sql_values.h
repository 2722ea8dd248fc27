// Values inside a mysqldump INSERT: quoted strings escaped exactly as
// mysqldump escapes them, and the two timestamp spellings MediaWiki's tables
// use.
#pragma once

#include <string>
#include <string_view>

#include "int_types.h"

namespace gen_dump {

class SqlQuoting {
 public:
  // Real mysqldump leaves TAB bytes raw (it only escapes \0 \n \r \\ \' \"
  // \Z); escape_tabs writes them as \t, the other spelling a reader must
  // accept.
  explicit SqlQuoting(bool escape_tabs);

  // The bytes of v, escaped, without quotes.
  void put_escaped(std::string &s, std::string_view v) const;
  // How many bytes put_escaped writes for v.
  size_t escaped_size(std::string_view v) const;
  // v escaped, between single quotes.
  void put_quoted(std::string &s, std::string_view v) const {
    s += '\'';
    put_escaped(s, v);
    s += '\'';
  }

 private:
  char esc_map_[256];  // the letter after the backslash, or 0: left raw
};

// 'YYYYMMDDHHMMSS' with quotes: MediaWiki's binary(14) timestamps.
void put_ts14(std::string &s, u64 t);
// 'YYYY-MM-DD HH:MM:SS' with quotes: a MySQL timestamp column.
void put_ts_sql(std::string &s, u64 t);

}  // namespace gen_dump
