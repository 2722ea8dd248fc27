// The git commands of an import, each run in the repository at root with
// the user's own settings that would change what is recorded turned off.
// Every one returns 0, or -1 with git's message in *failure (see run_git).
// Allocation failure throws std::bad_alloc.
#pragma once

#include <string>
#include <vector>

#include "platform/failure.h"

struct planned_commit;

// The argument vector of "git -C root <overrides> command...".
std::vector<std::string> git_args_in(const char *root, std::vector<std::string> command);

// What a directory is to git: not a repository of its own (perhaps inside
// another's work tree), the top of a work tree (it has a .git), or a bare
// repository (it is the git directory itself).
enum class repository_kind { none, work_tree, bare };

// Tells what root is; root_fd is root, opened. A work tree is told by its
// .git, without running git; whatever git cannot read as a repository is
// none.
repository_kind git_repository_kind(const char *root, int root_fd);

// The absolute path of the git directory of the repository at root.
int git_directory(const char *root, std::string *dir, mw_failure *failure);
// The absolute path of its common git directory: the one its work trees
// share, where the refs are.
int git_common_directory(const char *root, std::string *dir, mw_failure *failure);

// Whether "refs/heads/<name>" is a branch name git accepts.
bool git_valid_branch_name(const char *root, const std::string &name);

// The path of a work tree other than root's own where branch_ref is
// checked out, or "" when there is none.
int git_checked_out_elsewhere(const char *root, const std::string &branch_ref,
                              std::string *work_tree, mw_failure *failure);

// Stages the file at path (relative to root), taken literally and byte for
// byte, even where the user's ignore rules would leave it out.
int git_add_file(const char *root, const std::string &path, mw_failure *failure);

// Records commit: the file at its path, and the files its changes move or
// remove, as the work tree has them, and nothing else the index holds; the message read verbatim
// from message_path (relative to root); identities and dates given to this git alone.
int git_commit_planned(const char *root, const planned_commit &commit, const char *message_path,
                       mw_failure *failure);

// The ref HEAD points at ("refs/heads/main"), born or not; "" when HEAD is
// detached.
int git_current_branch(const char *root, std::string *ref, mw_failure *failure);

// The branch "git init" checks out in a new repository
// ("refs/heads/master" unless the user's init.defaultBranch says otherwise).
std::string git_initial_branch();

// The commit id ref names, or "" when there is no such ref.
int git_resolve_ref(const char *root, const std::string &ref, std::string *id, mw_failure *failure);
