// What an up-to-date import still has to keep, though it writes no commit
// on the branch: that it warned of revisions the wiki hid after the branch
// had them, so that the next import of the same dump stays quiet; and what
// a walk of an older build's history worked out (older_notes.h), with
// today's record, so that the next import does not walk again. The notes
// get one commit holding it all, made by one fast-import: its ref moves
// whole or not at all.
#pragma once

#include <string>

#include "mw_repo/continuation.h"
#include "platform/failure.h"

class history_plan;

// For an import of plan (up to date: no commits) that continued
// branch_ref as continued says: when plan.seen_hidden_marks() is not
// empty, or continued.older_notes_completed, writes the kept holdings of
// the head again with what it learnt (and, for the latter, continued's
// record and authors mapping), on a commit of refs/notes/tessel made on
// the current one. The caller holds the import lock. 0 (also when there is
// nothing to keep), or -1 with git's message in *failure. Allocation
// failure throws std::bad_alloc.
int keep_up_to_date_notes(const char *root, const std::string &branch_ref,
                          const continuation &continued, const history_plan &plan,
                          mw_failure *failure);
