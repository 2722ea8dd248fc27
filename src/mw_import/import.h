// The import as a whole: work directory, store, reading, the history
// written, clean-up. The library's tessel_import_file and the tool's import
// are both this, with their own settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mw_plan/export_settings.h"
#include "platform/failure.h"

struct mw_import_options {
  mw_export_settings writing;          // engine, branch, what the history holds
  import_observer watch;               // progress of the reading and the commits
  mw_export_report *report = nullptr;  // filled on success
  // A schema-only dump whose table definitions are read before the dump
  // (for a dump written without them); null for none.
  const char *schema_path = nullptr;
  // When >= 0 the dump is read from this descriptor (standard input, a
  // pipe), which the import closes; sql_path then only names it.
  int dump_fd = -1;
  // A dump in parts: when this holds more than one file, they are read as
  // one dump and sql_path only names them.
  std::vector<std::string> dump_parts;
  // Of a dump of several databases, the one to read; "" for a dump of one
  // (a dump of several is then refused).
  std::string database;
};

// Imports the dump at sql_path into the repository at wiki_root_dir. 0, or
// -1 with *failure saying what failed (failure.library_message() is the
// library's wording). Allocation failure throws std::bad_alloc.
int mw_import_dump(const char *sql_path, const char *wiki_root_dir,
                   const mw_import_options &options, mw_failure *failure);
