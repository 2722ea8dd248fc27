// What import, its dry run and verify share: the history settings from the
// command line, and the dump read into a store.
#pragma once

#include <string>

#include "mw_import/import.h"
#include "platform/failure.h"
#include "tessel/command_line.h"

// The name a dump goes by in messages and the summary: its path,
// "standard input", or for a dump in parts its first part and how many more.
std::string dump_name(const invocation &what);

// A descriptor of standard input for the reader to own when the dump is
// "-", else -1.
int dump_descriptor(const invocation &what);

// The export settings the command line asks for; the authors file is read
// here. False with *problem set ("<file>:<line>: ...") when it cannot be.
bool history_settings_of(const invocation &what, mw_export_settings *settings,
                         std::string *problem);

// The dump's source in options: --schema, the parts, and standard input
// for "-".
// False with *problem set when standard input cannot be read.
bool dump_source_of(const invocation &what, mw_import_options *options, std::string *problem);

// What the tool says of a failed job: "interrupted" after Ctrl-C, else
// the failure in a user's words.
std::string failure_words(const mw_failure &failure);
