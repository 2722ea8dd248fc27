// What an up-to-date import still has to keep: that it warned of revisions
// the wiki hid after the branch had them, so that the next import of the
// same dump stays quiet. Nothing else changes, so the notes get one commit
// whose only change is the kept holdings.
#pragma once

#include <string>

#include "mw_repo/continuation.h"
#include "platform/failure.h"

class history_plan;

// For an import of plan (up to date: no commits) that continued
// branch_ref as continued says: when plan.seen_hidden_marks() is not
// empty, writes the kept holdings of the head again with those marks, on a
// commit of refs/notes/tessel made on the current one. The caller holds
// the import lock. 0 (also when there is nothing to keep), or -1 with
// git's message in *failure. Allocation failure throws std::bad_alloc.
int keep_seen_hidden_marks(const char *root, const std::string &branch_ref,
                           const continuation &continued, const history_plan &plan,
                           mw_failure *failure);
