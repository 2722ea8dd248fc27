// Reading a whole dump into a store for the history: the schema first when
// one is given, the dump, the text spool flushed, the links followed. The
// import, the dry run, the author listing and the verification all read
// a dump this way, so they all see the same history.
#pragma once

#include <cstddef>

#include "mw_lexer/lexer.h"

struct mw_store_t;

struct dump_input {
  const char *path = nullptr;  // the dump file, or the name of fd in messages
  int fd = -1;  // when >= 0, the dump is read from here (standard input)
  const char *schema_path = nullptr;  // table definitions read first; null for none
  const mw_lexer_hooks *hooks = nullptr;  // progress of the scan; may be null
};

// Fills store from input. fd, when given, is closed on every path. 0; -1
// with the message in err, and *no_rows (when non-null) set when the file
// was read but holds no MediaWiki page or revision rows. Allocation
// failure throws std::bad_alloc.
int load_dump(const dump_input &input, mw_store_t *store, bool *no_rows, char *err,
              size_t err_size);
