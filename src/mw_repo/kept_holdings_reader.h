// Reads the holdings an earlier import kept in the notes' tree
// (kept_holdings) instead of out of the whole history: what the branch
// holds comes from one file and the head's tree, in time that grows with
// the pages, not the revisions.
#pragma once

#include <string>

#include "mw_plan/branch_holdings.h"
#include "platform/failure.h"

// Fills holdings for the commit head of branch_ref in the repository at
// root, whose notes ref is at the commit notes, when the kept file belongs
// to exactly that state: it names head, and notes is the commit that wrote
// it (made on the notes commit the file names). 1 when it was used, 0 when
// there is none or it cannot be trusted (holdings untouched; read them from
// the history instead: it names a file that is no page file with
// extension), -1 with git's message in *failure. Allocation failure
// throws std::bad_alloc.
int read_kept_holdings(const char *root, const std::string &branch_ref, const std::string &head,
                       const std::string &notes, const std::string &extension,
                       branch_holdings *holdings, mw_failure *failure);
