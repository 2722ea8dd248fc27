// What a checked-out branch's index and work tree hold of its page files
// that its head commit does not: the owner's changes, staged or not, that
// no commit records.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "mw_repo/repository_view.h"
#include "platform/failure.h"

// For each of paths (page files, '/' between parts, sorted), compares the
// index of the repository at root with head_tree (the head commit's files,
// as list_tree gives them), and every regular file the index holds with
// the bytes of the file in the work tree below root_fd (root, opened), read
// without following any symbolic link and without any of git's conversions.
// Appends one line per path that differs to *changes, in the order of
// paths: "Foo.wiki: changed in the work tree, not committed". A path the
// index marks skip-worktree is not looked for in the work tree. 0, or -1
// with the message in *failure when git cannot list the index or a file
// cannot be read. Allocation failure throws std::bad_alloc.
int find_uncommitted_changes(const char *root, int root_fd, const std::vector<std::string> &paths,
                             const std::unordered_map<std::string, tree_entry> &head_tree,
                             std::vector<std::string> *changes, mw_failure *failure);
