// The dump reader: one pass over a mysqldump file that fills the store's
// metadata and counters and, in import mode, its records and text spool.
// What the reader needs besides (the tables the dump declares, how the
// reading goes) it keeps beside the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mw_source/byte_stream.h"
#include "platform/failure.h"

struct dump_reading;
struct mw_store_t;
struct sql_schema;

// Optional observer of the reading, for front ends that show progress.
struct mw_lexer_hooks {
  stream_progress_fn on_block = nullptr;  // file bytes read, after every block
  void *context = nullptr;
};

// Scans the dump at sql_path into store. import_mode 1 builds records and
// spools texts; 0 only counts. schema, when not null, holds the tables
// declared before the dump (a schema file's, see mw_lexer_read_schema) and
// gains the dump's own. 0 after a complete scan; -1 with a message in err
// (by the usual convention) when an argument is null, the file cannot be
// opened or read, or a record cannot be stored.
int mw_lexer_parse(const char *sql_path, mw_store_t *store, int import_mode, char *err,
                   size_t err_size, const mw_lexer_hooks *hooks = nullptr,
                   sql_schema *schema = nullptr);

// Reads the CREATE TABLE statements of a schema-only dump (mysqldump
// --no-data) at schema_path into schema, before the dump itself is read
// with it, so that a data-only dump's rows map by column name. Everything
// else in the file (comments, rows) is passed over. 0, or -1 with
// *failure when an argument is null or the file cannot be opened or read
// (its library_message() is "Failed to open schema file: PATH" and the
// like).
int mw_lexer_read_schema(const char *schema_path, sql_schema *schema, mw_failure *failure);

// Scans a whole stream, positioned at the dump's first byte, into the
// store; schema as for mw_lexer_parse. In import mode the revisions' links
// to users, comments and texts are followed before it returns. How the
// dump ended, and what stopped the scan, are left in *reading, whose path
// the messages name (see mw_dump_cut_message).
void mw_lexer_scan(byte_stream_t *s, mw_store_t *store, int import_mode, sql_schema *schema,
                   dump_reading *reading);
