// The git commands of an import, each run in the repository at root with
// the user's own settings that would change what is recorded turned off.
// Every one returns 0, or -1 with git's message in err (see run_git).
// Allocation failure throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct planned_commit;

// The argument vector of "git -C root <overrides> command...".
std::vector<std::string> git_args_in(const char *root, std::vector<std::string> command);

// Makes root a repository with git init, unless it has a .git of its own
// already: git init on an existing repository rewrites some of its
// configuration. root_fd is root, opened.
int git_init_unless_repository(const char *root, int root_fd, char *err, size_t err_size);

// Stages the file at path (relative to root), taken literally and byte for
// byte, even where the user's ignore rules would leave it out.
int git_add_file(const char *root, const std::string &path, char *err, size_t err_size);

// Records commit: the file at its path as the work tree has it, and nothing
// else the index holds; the message read verbatim from message_path
// (relative to root); identities and dates given to this git alone.
int git_commit_planned(const char *root, const planned_commit &commit,
                       const char *message_path, char *err, size_t err_size);

// The ref HEAD points at ("refs/heads/main"), born or not; "" when HEAD is
// detached.
int git_current_branch(const char *root, std::string *ref, char *err, size_t err_size);

// The commit id ref names, or "" when there is no such ref.
int git_resolve_ref(const char *root, const std::string &ref, std::string *id, char *err,
                    size_t err_size);
