// The dump reader: one pass over a mysqldump file that fills the store's
// metadata and counters and, in import mode, its records and text spool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mw_source/byte_stream.h"
#include "platform/failure.h"

struct mw_store_t;

// Optional observer of the reading, for front ends that show progress.
struct mw_lexer_hooks {
  stream_progress_fn on_block = nullptr;  // file bytes read, after every block
  void *context = nullptr;
};

// Scans the dump at sql_path into store. import_mode 1 builds records and
// spools texts; 0 only counts. 0 after a complete scan; -1 with a message in
// err (by the usual convention) when an argument is null, the file cannot be
// opened or read, or a record cannot be stored.
int mw_lexer_parse(const char *sql_path, mw_store_t *store, int import_mode, char *err,
                   size_t err_size, const mw_lexer_hooks *hooks = nullptr);
// The same, with the failure as a value that keeps its cause (the system's
// reason), for callers that word it themselves.
int mw_lexer_parse(const char *sql_path, mw_store_t *store, int import_mode, mw_failure *failure,
                   const mw_lexer_hooks *hooks = nullptr);

// Reads the CREATE TABLE statements of a schema-only dump (mysqldump
// --no-data) at schema_path into store, before the dump itself is parsed
// into the same store, so that a data-only dump's rows map by column name.
// Everything else in the file (comments, rows) is passed over. 0, or -1
// with a message in err when an argument is null or the file cannot be
// opened or read.
int mw_lexer_read_schema(const char *schema_path, mw_store_t *store, char *err, size_t err_size);
int mw_lexer_read_schema(const char *schema_path, mw_store_t *store, mw_failure *failure);

// Scans a whole stream, positioned at the dump's first byte, into the store.
// How the dump ended is left in store->end (see mw_dump_cut_message).
void mw_lexer_scan(byte_stream_t *s, mw_store_t *store, int import_mode);
