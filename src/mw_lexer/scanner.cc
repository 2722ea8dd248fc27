// The statement scanner: splits the dump into comments and statements and
// hands CREATE TABLE and the INSERT statements (INSERT INTO, INSERT IGNORE,
// REPLACE, with or without a priority) to their handlers; everything else is
// skipped to its semicolon.
#include <cstdio>
#include <cstring>
#include <string>

#include "mw_lexer/file_versions.h"
#include "mw_lexer/lexer.h"
#include "mw_lexer/link_tables.h"
#include "mw_lexer/reader.h"
#include "mw_lexer/sql_schema.h"
#include "mw_source/dump_reading.h"
#include "mw_store/store.h"
#include "platform/platform.h"

namespace {

constexpr size_t kCommentSize = 512;
constexpr size_t kWordSize = 64;

void read_line_comment(byte_stream_t *s, mw_store_t *store, dump_reading *reading) {
  char text[kCommentSize];
  size_t stored = 0;
  for (;;) {
    int c = stream_next_char(s);
    if (c < 0 || c == '\n') break;
    if (stored + 1 < kCommentSize) text[stored++] = static_cast<char>(c);
  }
  text[stored] = '\0';
  if (check_comment_hints(store, text)) reading->mysqldump_header = true;
}

void skip_line(byte_stream_t *s) {
  for (;;) {
    if (s->pos >= s->len && !stream_refill(s)) return;
    const void *nl = memchr(s->buf + s->pos, '\n', s->len - s->pos);
    if (nl != nullptr) {
      s->pos = static_cast<const uint8_t *>(nl) - s->buf + 1;
      return;
    }
    s->pos = s->len;
  }
}

void skip_block_comment(byte_stream_t *s) {
  int prev = 0;
  for (;;) {
    int c = stream_next_char(s);
    if (c < 0 || (prev == '*' && c == '/')) return;
    prev = c;
  }
}

bool is_insert_modifier(const char *word) {
  for (const char *modifier : {"IGNORE", "LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY"})
    if (ascii::iequals(word, modifier)) return true;
  return false;
}

// Reads the words between INSERT (or REPLACE) and the table: the priority
// and IGNORE modifiers mysqldump writes for --insert-ignore and
// --delayed-insert, then the word after them into word. False when the
// statement ends before such a word.
bool read_insert_modifiers(byte_stream_t *s, char *word, size_t word_size) {
  do {
    if (read_ident(s, word, word_size) != 0) return false;
  } while (is_insert_modifier(word));
  return true;
}

void infer_generation(mw_store_t *store, const sql_schema &schema) {
  if (store->mediawiki_version[0] != '\0') return;
  const char *guess = "unknown";
  // A wiki with a table prefix declares its revision table under that prefix.
  const std::string revision = schema.table_prefix + "revision";
  if (store->rows_slots != 0 ||
      sql_schema_find_column(&schema, "revision", "rev_comment_id") >= 0 ||
      (!schema.table_prefix.empty() &&
       sql_schema_find_column(&schema, revision.c_str(), "rev_comment_id") >= 0)) {
    guess = "MediaWiki 1.31+";
  } else if (store->rows_revision != 0) {
    guess = "MediaWiki 1.19-1.30";
  }
  copy_cut(store->mediawiki_version, sizeof store->mediawiki_version, guess);
}

// A file that ends inside a statement was cut short, by a full disk or a
// transfer that stopped: what it lacks cannot be told from what it holds.
void note_cut(const byte_stream_t *s, dump_reading *reading, dump_reading::ending inside,
              const std::string &table = "") {
  if (s->failed || s->interrupted || reading->end != dump_reading::ending::clean) return;
  reading->end = inside;
  reading->end_offset = stream_offset(s);
  reading->end_table = table;
}

// The scan proper. A schema file gives table definitions only: its comments
// describe another file than the dump, and rows in it are not the dump's.
void scan_statements(byte_stream_t *s, sql_scan &scan, bool definitions_only) {
  dump_reading *reading = scan.reading;
  char word[kWordSize];
  while (!s->eof && !reading->failure.failed()) {
    stream_skip_ws(s);
    int c = stream_peek_char(s);
    if (c < 0) break;
    if (c == '-') {
      ++s->pos;
      if (stream_peek_char(s) == '-') {
        ++s->pos;
        if (definitions_only) {
          skip_line(s);
        } else {
          read_line_comment(s, scan.store, reading);
        }
      }
      continue;
    }
    if (c == '#') {
      skip_line(s);
      continue;
    }
    if (c == '/') {
      ++s->pos;
      if (stream_peek_char(s) == '*') {
        ++s->pos;
        skip_block_comment(s);
        if (s->eof) note_cut(s, reading, dump_reading::ending::in_comment);
        continue;
      }
    }
    if (read_ident(s, word, sizeof word) != 0) {
      stream_next_char(s);
      continue;
    }
    std::string table;
    dump_reading::ending inside = dump_reading::ending::in_statement;
    if (ascii::iequals(word, "CREATE")) {
      if (read_ident(s, word, sizeof word) != 0) {
        if (s->eof) note_cut(s, reading, inside);
        continue;
      }
      if (ascii::iequals(word, "TABLE") && (definitions_only || in_chosen_database(scan))) {
        parse_create_table(s, scan.schema);
      } else if (!definitions_only &&
                 (ascii::iequals(word, "DATABASE") || ascii::iequals(word, "SCHEMA"))) {
        parse_create_database(s, scan);
      } else {
        skip_to_semicolon(s);
      }
    } else if (ascii::iequals(word, "INSERT") || ascii::iequals(word, "REPLACE")) {
      if (!read_insert_modifiers(s, word, sizeof word)) {
        if (s->eof) note_cut(s, reading, inside);
        continue;
      }
      if (ascii::iequals(word, "INTO") && !definitions_only && in_chosen_database(scan)) {
        parse_insert_into(s, scan, &table);
        inside = dump_reading::ending::in_insert;
      } else {
        skip_to_semicolon(s);
      }
    } else if (ascii::iequals(word, "USE") && !definitions_only) {
      parse_use(s, scan);
    } else {
      skip_to_semicolon(s);
    }
    // Every statement ends with its semicolon, which its reader consumes
    // before the end of the file is even looked for.
    if (s->eof) note_cut(s, reading, inside, table);
  }
}

// A read error must not pass for the end of the file: the rest of it would
// be silently missing.
int finish(const byte_stream_t &stream, const dump_reading &reading, const char *what,
           const char *path, mw_failure *failure) {
  if (!stream_failure(stream, what, path, failure) && reading.failure.failed())
    *failure = reading.failure;
  return failure->failed() ? -1 : 0;
}

// The message-buffer form of a reading function.
int worded(int rc, const mw_failure &failure, char *err, size_t err_size) {
  if (rc != 0) write_message(err, err_size, "%s", failure.library_message().c_str());
  return rc;
}

}  // namespace

void mw_lexer_scan(byte_stream_t *s, mw_store_t *store, int import_mode, sql_schema *schema,
                   dump_reading *reading) {
  sql_schema none;
  sql_scan scan{store, schema != nullptr ? schema : &none, reading};
  file_versions files;
  scan.files = &files;
  if (import_mode == 0) {
    scan_statements(s, scan, false);
  } else {
    sql_links links(*store);
    scan.links = &links;
    scan.import_mode = import_mode;
    scan_statements(s, scan, false);
    links.finish(*store, scan.schema->has_content_table);
  }
  // After the links: they address the uploads by their positions, which
  // dropping versions held twice changes.
  files.finish(*store);
  infer_generation(store, *scan.schema);
}

namespace {

int parse_dump(const char *sql_path, mw_store_t *store, int import_mode, mw_failure *failure,
               const mw_lexer_hooks *hooks, sql_schema *schema) {
  if (sql_path == nullptr || store == nullptr) {
    *failure = failure_of_message("Invalid arguments");
    return -1;
  }
  auto stream = open_byte_stream(sql_path, "SQL file", &store->file_size, failure);
  if (!stream) return -1;
  if (hooks != nullptr) {
    stream->on_block = hooks->on_block;
    stream->on_block_context = hooks->context;
  }
  dump_reading reading;
  reading.path = sql_path;
  mw_lexer_scan(stream.get(), store, import_mode, schema, &reading);
  return finish(*stream, reading, "SQL file", sql_path, failure);
}

}  // namespace

int mw_lexer_parse(const char *sql_path, mw_store_t *store, int import_mode, char *err,
                   size_t err_size, const mw_lexer_hooks *hooks, sql_schema *schema) {
  mw_failure failure;
  return worded(parse_dump(sql_path, store, import_mode, &failure, hooks, schema), failure, err,
                err_size);
}

int mw_lexer_read_schema(const char *schema_path, sql_schema *schema, mw_failure *failure) {
  if (schema_path == nullptr || schema == nullptr) {
    *failure = failure_of_message("Invalid arguments");
    return -1;
  }
  uint64_t size = 0;
  auto stream = open_byte_stream(schema_path, "schema file", &size, failure);
  if (!stream) return -1;
  // Definitions only: how the file ends says nothing of the dump read
  // after it, and nothing of it goes to a store.
  dump_reading reading;
  reading.path = schema_path;
  sql_scan scan{nullptr, schema, &reading};
  scan_statements(stream.get(), scan, true);
  return finish(*stream, reading, "schema file", schema_path, failure);
}
