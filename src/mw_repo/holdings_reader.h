// Reads what a branch holds of a wiki from the repository itself: the notes
// on refs/notes/tessel of the commits reachable from its head, and the files
// of the head's tree. Nothing else is kept anywhere, so a clone that has
// fetched the notes can be continued as well as the repository the import
// wrote.
#pragma once

#include <string>

#include "mw_plan/branch_holdings.h"
#include "platform/failure.h"

// Fills holdings for the commit head (a commit id) of the repository at
// root: every noted revision id, and for every noted page id the file its
// latest noted commit wrote (a commit that wrote none gives way to the one
// before). 0, or -1 with git's message in *failure. Allocation failure throws
// std::bad_alloc.
int read_branch_holdings(const char *root, const std::string &head, branch_holdings *holdings,
                         mw_failure *failure);
