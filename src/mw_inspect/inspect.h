#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mw_store/uploads.h"
#include "platform/failure.h"

// Scans the dump once in count-only mode and returns its JSON report in a
// static buffer that the next inspection overwrites, or the constant "{}"
// after a failure (message in err by the usual convention). schema_path,
// when not null, names a schema-only dump whose table definitions are read
// first.
// warnings, when not null, receives what is wrong with how the dump ends
// (see mw_dump_ending_warnings); the report itself does not show it.
// failure, when not null, receives a failure to read with its cause.
// parts, when it holds more than one file, is a dump in parts read as one
// (mw_read_dump_parts); sql_path then names them in the report.
const char *mw_inspect_dump(const char *sql_path, char *err, size_t err_size,
                            const char *schema_path = nullptr,
                            std::vector<std::string> *warnings = nullptr,
                            mw_failure *failure = nullptr,
                            const std::vector<std::string> *parts = nullptr);

// What the command line's inspection asks for beyond a path.
struct inspect_request {
  const char *schema_path = nullptr;                // as above
  const std::vector<std::string> *parts = nullptr;  // as above
  // When >= 0 the dump is read from this descriptor (standard input),
  // which the inspection closes; sql_path then only names it.
  int fd = -1;
  // Of a dump of several databases, the one whose rows are counted; null
  // or "" for all.
  const char *database = nullptr;
};

// What the inspection found besides the report.
struct inspect_findings {
  std::vector<std::string> warnings;   // how the dump ends (mw_dump_ending_warnings)
  std::vector<std::string> databases;  // the databases an SQL dump names, in order
  // What an import would refuse the dump with for what it holds: no
  // MediaWiki rows, or a database asked for that it lacks. "" otherwise.
  std::string refusal;
  mw_failure failure;  // a failure to read, with its cause
  // The upload versions the dump describes, which the report leaves out:
  // its members stay those of the library's report.
  upload_tally uploads;
};

// The inspection as above, with request's choices; findings (not null)
// receives the rest. The report is given even when findings->refusal is
// set; "{}" when the dump could not be read.
const char *mw_inspect_dump(const char *sql_path, char *err, size_t err_size,
                            const inspect_request &request, inspect_findings *findings);
