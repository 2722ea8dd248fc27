// tessel verify's job: the dump read again and the repository checked
// against the history an import with the same settings would have written.
#pragma once

#include "mw_import/import.h"
#include "mw_repo/verify.h"
#include "platform/failure.h"

// Reads the dump at sql_path as the import would (texts in a scratch
// directory) and checks the branch options.writing.branch ("" for HEAD) of
// the repository at wiki_root_dir against the history options.writing
// plans, what chosen leaves open taken from the import's record (see
// verify_history). 0 with *out filled, matching or not; -1 with
// *failure when the dump or the repository cannot be read. Allocation
// failure throws std::bad_alloc.
int mw_import_verify(const char *sql_path, const char *wiki_root_dir,
                     const mw_import_options &options, const settings_chosen &chosen,
                     verify_result *out, mw_failure *failure);
