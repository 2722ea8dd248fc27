// Keeps an import from overwriting what the repository's owner has not
// committed.
#pragma once

#include <string>
#include <unordered_set>

#include "platform/failure.h"

// Fails when any of page_paths (relative to root) has a change git status
// reports: staged or not, a deletion, an untracked or an ignored file at
// that path. The message names the first such file as root/path and says
// what to do. 0, or -1 with the message in *failure. Allocation failure throws
// std::bad_alloc.
int refuse_local_changes(const char *root, const std::unordered_set<std::string> &page_paths,
                         mw_failure *failure);
