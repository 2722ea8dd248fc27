// Reading a whole dump into a store for the history: the schema first when
// one is given, the dump (SQL or XML), the text spool flushed, the links
// followed. The
// import, the dry run, the author listing and the verification all read
// a dump this way, so they all see the same history.
#pragma once

#include <string>
#include <vector>

#include "mw_lexer/lexer.h"
#include "mw_source/dump_reading.h"
#include "platform/failure.h"

struct mw_store_t;

struct dump_input {
  const char *path = nullptr;             // the dump file, or the name of fd in messages
  int fd = -1;                            // when >= 0, the dump is read from here (standard input)
  const char *schema_path = nullptr;      // table definitions read first; null for none
  const mw_lexer_hooks *hooks = nullptr;  // progress of the scan; may be null
  // A dump in parts: when this holds more than one file, they are read as
  // one dump (mw_read_dump_parts) and path only names them.
  const std::vector<std::string> *parts = nullptr;
  // The database whose statements are read, of a dump that holds several
  // (mysqldump --databases, --all-databases); null or "" for a dump of one.
  const char *database = nullptr;
};

enum class load_outcome {
  loaded,
  schema_unreadable,  // the schema file could not be opened or read
  unreadable,         // the dump could not be opened or read
  refused,            // no whole MediaWiki dump (no page or revision rows, cut
                      // short, XML that is not well-formed), or interrupted
  failed,             // the spool could not be written
};

// Fills store from input. A dump of several databases is refused unless
// input.database names one of them; rows given twice alike are kept once
// (reading->repeated_pages, repeated_revisions count them), and ids that
// differ between their rows refuse the dump. fd, when given, is closed on every path. On
// anything but loaded, *failure describes it. reading, when not null,
// receives the dump's name and how it ended (for mw_dump_ending_warnings).
// Allocation failure throws std::bad_alloc.
load_outcome load_dump(const dump_input &input, mw_store_t *store, mw_failure *failure,
                       dump_reading *reading = nullptr);
