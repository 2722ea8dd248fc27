// What import, its dry run and verify share: the history settings from the
// command line, and the dump read into a store.
#pragma once

#include <string>

#include "mw_import/git_export.h"
#include "mw_lexer/lexer.h"
#include "mw_store/store.h"
#include "tessel/command_line.h"
#include "tessel/scratch_directory.h"

// The name a dump goes by in messages and the summary: its path, or
// "standard input".
std::string dump_name(const invocation &what);

// A descriptor of standard input for the reader to own when the dump is
// "-", else -1.
int dump_descriptor(const invocation &what);

// The export settings the command line asks for; the authors file is read
// here. False with *problem set ("<file>:<line>: ...") when it cannot be.
bool history_settings_of(const invocation &what, mw_export_settings *settings,
                         std::string *problem);

// A dump read into a store whose text spool lives in a scratch directory,
// for the commands that write no repository.
struct scratch_dump {
  scratch_directory dir;  // declared first: it goes after the store
  unique_store store;
};

// Reads the invocation's dump (and --schema) into *out. hooks may be null.
// False with *problem set when it cannot be read.
bool read_dump_to_scratch(const invocation &what, const mw_lexer_hooks *hooks, scratch_dump *out,
                          std::string *problem);
