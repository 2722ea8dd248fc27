// The import's dry run: the dump read and the history planned as the import
// would, against what the repository holds already, and nothing written.
#pragma once

#include <cstdint>

#include "mw_import/import.h"
#include "platform/failure.h"

struct dry_run_result {
  mw_export_report report;  // as the import would report it
  uint64_t commits = 0;     // the commits it would make
  uint64_t text_bytes = 0;  // of the texts they would store, each once
};

// Reads the dump at sql_path as mw_import_dump would (its texts spooled in
// a scratch directory), and plans the history it would write into
// wiki_root_dir with options.writing, asking git only to look. 0 with *out
// filled, or -1 with *failure (the dump cannot be read, the import would be
// refused). Allocation failure throws std::bad_alloc.
int mw_import_dry_run(const char *sql_path, const char *wiki_root_dir,
                      const mw_import_options &options, dry_run_result *out, mw_failure *failure);
