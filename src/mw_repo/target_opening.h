// Opening the repository an import writes to, and checking it before the
// first commit.
#pragma once

#include <string>
#include <unordered_set>

#include "mw_git/import_target.h"
#include "platform/failure.h"

// What the caller asks of the target.
struct target_request {
  // The branch to write ("" for the one checked out); valid or refused.
  std::string branch;
  // The writer records through the work tree (git add, git commit), so the
  // branch must be the checked-out one of a repository with a work tree.
  bool needs_work_tree = false;
};

// Creates the root with its parents, makes it a repository when it is none
// (git init; a bare repository stays bare), picks the branch, and, when
// the work tree follows the branch, creates the work directory (kept out of
// git status by the repository's info/exclude) and refuses a repository
// where one of page_paths (the files the plan writes,
// history_plan::page_paths) has changes of the owner's or something in its
// way. A branch checked out in another work tree is refused: moving it
// would leave that work tree behind. 0, or -1 with the message in *failure.
// Allocation failure throws std::bad_alloc.
int prepare_import_target(const char *root, const std::unordered_set<std::string> &page_paths,
                          const target_request &request, import_target *target,
                          mw_failure *failure);

// Refuses a root that is, or lies inside, a git directory: an import there
// would make a repository inside the repository's own files. 0 or -1.
int refuse_root_in_git_directory(const char *root, mw_failure *failure);
// For the command engine, which records through the work tree of the
// checked-out branch: refuses, before anything is made or read, a bare
// repository at root, and a branch (non-empty) that is not the one
// checked out there, or, where root is not a repository yet, not the one
// git init would check out. 0, or -1 with the message in *failure.
int refuse_command_engine_target(const char *root, const std::string &branch, mw_failure *failure);

// prepare_import_target in two steps, for a caller that plans the history
// once it knows the branch: the root, the repository and the branch; then
// the work directory and the checks of page_paths.
int open_import_target(const char *root, const target_request &request, import_target *target,
                       mw_failure *failure);
int check_import_target(const std::unordered_set<std::string> &page_paths, import_target *target,
                        mw_failure *failure);

// open_import_target and check_import_target for a dry run, asking git only
// to look: nothing is made, neither the root nor a repository nor the work
// directory. *is_new is set, and target left without a branch, when root is
// no repository yet. The same refusals, or 0.
int look_at_import_target(const char *root, const target_request &request, import_target *target,
                          bool *is_new, mw_failure *failure);
int look_at_page_paths(const std::unordered_set<std::string> &page_paths,
                       const import_target &target, mw_failure *failure);
