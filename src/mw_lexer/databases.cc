// USE and CREATE DATABASE: which database the statements after them belong
// to. mysqldump writes both for --databases and --all-databases, one pair
// before each database's tables, so a dump of several wikis can be told
// from a dump of one, and one of them read alone.
#include <algorithm>
#include <cstring>

#include "mw_lexer/reader.h"
#include "mw_source/dump_reading.h"
#include "mw_store/store.h"
#include "platform/ascii.h"

namespace {

constexpr size_t kDatabaseNameSize = 256;

// Reads the database's name, passing over the comments and the
// IF NOT EXISTS that come before it (mysqldump writes
// "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `wikidb`"). False when the
// statement names none.
bool read_database_name(byte_stream_t *s, char *name, size_t name_size) {
  for (;;) {
    stream_skip_ws(s);
    if (stream_peek_char(s) == '/') {
      ++s->pos;
      if (stream_peek_char(s) != '*') return false;
      int prev = 0;
      for (;;) {
        const int c = stream_next_char(s);
        if (c < 0) return false;
        if (prev == '*' && c == '/') break;
        prev = c;
      }
      continue;
    }
    if (read_ident(s, name, name_size) != 0) return false;
    if (!ascii::iequals(name, "IF")) return true;
    // IF NOT EXISTS
    if (read_ident(s, name, name_size) != 0 || read_ident(s, name, name_size) != 0) return false;
  }
}

void note_database(dump_reading *reading, const char *name) {
  if (std::find(reading->databases.begin(), reading->databases.end(), name) ==
      reading->databases.end())
    reading->databases.emplace_back(name);
}

}  // namespace

void parse_use(byte_stream_t *s, sql_scan &scan) {
  char name[kDatabaseNameSize];
  if (read_database_name(s, name, sizeof name)) {
    note_database(scan.reading, name);
    scan.reading->current_database = name;
  }
  skip_to_semicolon(s);
}

void parse_create_database(byte_stream_t *s, sql_scan &scan) {
  char name[kDatabaseNameSize];
  if (read_database_name(s, name, sizeof name)) note_database(scan.reading, name);
  skip_to_semicolon(s);
}

bool in_chosen_database(const sql_scan &scan) {
  const dump_reading &reading = *scan.reading;
  if (reading.chosen_database.empty()) return true;
  // Before the first USE the statements belong to the database the
  // header names ("-- Host: localhost    Database: wikidb").
  const std::string &current = reading.current_database;
  if (!current.empty()) return current == reading.chosen_database;
  return scan.store != nullptr && reading.chosen_database == scan.store->wiki_name;
}
