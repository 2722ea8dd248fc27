// The import as a whole: work directory, store, scan, export, clean-up.
// The exported tessel_import_file is this with no options; the command-line
// tool passes options to watch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mw_import/git_export.h"
#include "mw_lexer/lexer.h"
#include "platform/failure.h"
#include "tessel.h"

struct mw_import_summary {
  uint64_t pages = 0;      // page records of the history (chosen namespaces)
  uint64_t revisions = 0;  // revisions of the history
  uint64_t undecoded_texts = 0;
  uint64_t missing_texts = 0;         // revisions whose text the dump lacks
  uint64_t unresolved_users = 0;      // users named by a missing actor row
  uint64_t unresolved_comments = 0;   // comments named by a missing comment row
  mw_export_report history;           // renamed pages, case collisions, hidden fields, left out
  std::vector<std::string> warnings;  // about how the dump ends
};

struct mw_import_options {
  mw_lexer_hooks reading;  // progress of the scan
  // Called once between the scan and the first commit, with the number of
  // revisions and pages about to be written.
  void (*on_scanned)(void *context, uint64_t revisions, uint64_t pages) = nullptr;
  void *context = nullptr;
  mw_import_summary *summary = nullptr;  // filled on success
  mw_export_settings writing;            // engine, and whether hidden fields stay out
  // Receives the failure, with its cause, when the import fails; the
  // message in err is the library's wording of it.
  mw_failure *failure = nullptr;
  // A schema-only dump whose table definitions are read before the dump
  // (for a dump written without them); null for none.
  const char *schema_path = nullptr;
  // When >= 0 the dump is read from this descriptor (standard input, a
  // pipe), which the import closes; sql_path then only names it.
  int dump_fd = -1;
};

int mw_import_dump(const char *sql_path, const char *wiki_root_dir, mw_progress_fn progress,
                   char *err, size_t err_size, const mw_import_options *options = nullptr);
