// The reader's internal pieces, shared by its files and by the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mw_lexer/tables.h"
#include "mw_source/byte_stream.h"

struct dump_reading;
struct mw_store_t;
struct sql_schema;
class sql_links;
class file_versions;

// What the reader's pieces share while they read one dump: the store its
// rows go to, the tables declared so far, the link tables and the account
// of the reading (the dump's name, how it ends, what stopped it). Rows are
// mapped only with links and import_mode 1; otherwise only counted, but
// for the upload tables, whose records the count is made of.
struct sql_scan {
  mw_store_t *store;
  sql_schema *schema;
  dump_reading *reading;
  sql_links *links = nullptr;
  file_versions *files = nullptr;  // with a store
  int import_mode = 0;
  // The rows of each table mapped so far, by mw_table: the number of the
  // row a message names.
  uint64_t rows_mapped[kTableKinds] = {};
};

// One decoded value of a tuple. data is followed by a NUL; len counts NUL
// bytes inside the value. A NULL value has is_null set, len 0 and data "".
struct sql_value_t {
  const char *data;
  uint64_t len;
  bool is_null;
  bool quoted;  // the value was a quoted string
};

inline constexpr int kMaxTupleValues = 64;

// Reads one identifier (back-quoted, double-quoted or bare) into out, at
// most out_size - 1 bytes; the rest of a longer name is consumed. 0 when at
// least one byte was stored, else -1.
int read_ident(byte_stream_t *s, char *out, size_t out_size);

// Consumes through the next ';' outside quoted literals, or to the end.
void skip_to_semicolon(byte_stream_t *s);

// Consumes a quoted literal's body after its opening quote, through the
// closing quote; backslashes escape the next byte and a doubled quote does
// not close it.
void skip_quoted_body(byte_stream_t *s, int quote);

// Reads one value into out (its storage) and fills v. -1 when the input
// ended before a value began, else 0.
int parse_value(byte_stream_t *s, std::string &out, sql_value_t *v);

// Consumes one value exactly as parse_value would, keeping nothing.
// -1 when the input ended before a value began, else 0.
int skip_value(byte_stream_t *s);

// Handlers for the statements the scanner recognises; each is called with
// the stream just behind the statement's leading words. A table
// definition only teaches the schema its columns.
void parse_create_table(byte_stream_t *s, sql_schema *schema);
// parse_insert_into names the statement's table in *table when given.
void parse_insert_into(byte_stream_t *s, sql_scan &scan, std::string *table = nullptr);

// USE and CREATE DATABASE (or SCHEMA), called behind those words: the
// database is noted in the reading's list, and USE makes it the one the
// statements after it belong to.
void parse_use(byte_stream_t *s, sql_scan &scan);
void parse_create_database(byte_stream_t *s, sql_scan &scan);
// Whether the statement being read belongs to the database the reading
// was asked to read (any, when none was chosen).
bool in_chosen_database(const sql_scan &scan);

// Fills dump metadata from the text of one "--" comment line. True when
// the line is mysqldump's header, which promises a completion line.
bool check_comment_hints(mw_store_t *store, const char *text);
