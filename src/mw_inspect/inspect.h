#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
