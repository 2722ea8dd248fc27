/*
 * Opens the repository an import writes to and checks it before the first commit.
 * open_import_target refuses a root inside a git directory, makes the root, runs git init only
 * where no repository is found, and records whether it is bare. choose_branch then settles the
 * branch ref and whether the work tree follows it. check_import_target must come after, since it
 * reads target->checked_out and target->root_dir: for a checked-out branch it opens the work
 * directory, lists it in info/exclude and runs the page path refusals. look_at_import_target and
 * look_at_page_paths do the same checks for a dry run without creating anything.
 */
#include "mw_repo/target_opening.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/git_names.h"
#include "mw_repo/local_changes.h"
#include "mw_repo/path_obstacles.h"
#include "platform/nofollow_files.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

namespace {

// By gitignore's pattern rules, the leading slash anchors the pattern to the top of the work tree
// and the trailing slash makes it match only a directory.
constexpr char kExcludeLine[] = "/.tessel_tmp/";

// The work directory never shows in git status: a line in the repository's
// own exclude file, which is not shared and not part of its configuration.
int exclude_work_directory(const char *root, mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"rev-parse", "--git-path", "info/exclude"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // An empty answer leaves nothing to write, and that is not taken as a failure.
  if (out.empty()) return 0;
  const std::string path = out.front() == '/' ? out : std::string(root) + kPathSep + out;
  // The result is not checked here; if the folder could not be made, the open below fails and that
  // is what gets reported.
  ov_mkdir_p(path.substr(0, path.rfind(kPathSep)).c_str());

  // O_RDWR lets the existing lines be read before anything is added, O_APPEND puts the new line
  // after them, O_CREAT makes the file when it is absent, and O_NOFOLLOW refuses a symbolic link
  // as the file itself.
  unique_fd file(open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644));
  std::string text;
  char buf[4096];
  ssize_t n = 0;
  while (file.valid() && (n = read(file.get(), buf, sizeof buf)) > 0)
    text.append(buf, static_cast<size_t>(n));
  // When the read loop ended at end of file, n is 0. A failed open also leaves n at 0, and a
  // failed read leaves it below 0; in both cases errno holds the cause.
  int rc = !file.valid() || n < 0 ? errno : 0;
  if (rc == 0) {
    // With a newline in front, the first line of the file matches the same "\n/.tessel_tmp/\n"
    // search as any later line. For example, text "/.tessel_tmp/\n" becomes "\n/.tessel_tmp/\n",
    // so nothing is added.
    if (("\n" + text).find(std::string("\n") + kExcludeLine + "\n") != std::string::npos) return 0;
    // A file whose last line has no newline gets one first, so that the comment line starts a line
    // of its own.
    std::string added = text.empty() || text.back() == '\n' ? "" : "\n";
    added += std::string("# tessel's work directory\n") + kExcludeLine + "\n";
    // write_all's result is used as an errno value, and strerror reports it below.
    rc = write_all(file.get(), added.data(), added.size());
  }
  if (rc != 0) {
    *failure = failure_printf("Cannot write %s: %s", path.c_str(), strerror(rc));
    return -1;
  }
  return 0;
}

// Gives the branch name for messages: "refs/heads/main" gives "main", and any other ref is
// returned whole. The pointer points into ref, so it is valid only as long as ref is.
const char *short_name(const std::string &ref) {
  // sizeof a string literal counts its terminating NUL, so the - 1 leaves the prefix length, 11.
  constexpr size_t kHeads = sizeof "refs/heads/" - 1;
  return ref.compare(0, kHeads, "refs/heads/") == 0 ? ref.c_str() + kHeads : ref.c_str();
}

// Settles target->branch_ref and whether the work tree follows it.
int choose_branch(const char *root, const target_request &request, import_target *target,
                  mw_failure *failure) {
  std::string current;
  // An empty current branch means HEAD is detached, as the message below says.
  if (git_current_branch(root, &current, failure) != 0) return -1;
  if (request.branch.empty()) {
    if (current.empty()) {
      *failure = failure_printf(
          "Cannot import into %s: its HEAD is detached; check out a branch first", root);
      return -1;
    }
    // A request with no branch follows HEAD, so the branch is the checked-out one by construction.
    target->branch_ref = current;
  } else {
    if (!git_valid_branch_name(root, request.branch)) {
      *failure = failure_printf("'%s' is not a valid branch name", request.branch.c_str());
      return -1;
    }
    target->branch_ref = "refs/heads/" + request.branch;
  }
  // A bare repository never counts as checked out, even when its HEAD names the branch, because it
  // has no work tree to follow it. The comparison uses full refs.
  target->checked_out = !target->bare && target->branch_ref == current;
  if (!target->checked_out) {
    std::string elsewhere;
    // This runs only for a branch that is not checked out here. A branch that is checked out in a
    // linked work tree would move under that work tree, so it is refused.
    if (git_checked_out_elsewhere(root, target->branch_ref, &elsewhere, failure) != 0) return -1;
    if (!elsewhere.empty()) {
      *failure = failure_printf(
          "Cannot import into branch %s: it is checked out in %s; import there, "
          "or choose another branch",
          short_name(target->branch_ref), elsewhere.c_str());
      return -1;
    }
  }
  // A command-engine import is refused unless the work tree here follows the branch. The message
  // names the reason: either the repository is bare or the branch is a different one.
  if (request.needs_work_tree && !target->checked_out) {
    *failure =
        failure_printf(target->bare ? "--engine=commands needs a work tree, and %s is a bare "
                                      "repository; use the fast engine"
                                    : "--engine=commands writes only to the checked-out branch of "
                                      "%s; use the fast engine for branch %s",
                       root, short_name(target->branch_ref));
    return -1;
  }
  return 0;
}

}  // namespace

// Two tests. First, every prefix of the absolute, weakly canonical path is checked for a ".git"
// part. For example, "/src/w/.git/hooks" stops at "/src/w/.git", and that prefix is named in the
// message. Second, git itself is asked whether root lies inside a git directory. Errors while
// making the path go to ec; they can leave the path empty, and then the first test finds nothing.
int refuse_root_in_git_directory(const char *root, mw_failure *failure) {
  std::error_code ec;
  const std::filesystem::path absolute =
      std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
  std::filesystem::path git_dir;
  for (const auto &part : absolute) {
    git_dir /= part;
    if (part == ".git") {
      *failure = failure_printf(
          "Cannot import into %s: it lies inside the git directory %s; give the folder "
          "that holds it (the top of the work tree) instead",
          root, git_dir.c_str());
      return -1;
    }
  }
  // A git directory by another name (a bare repository's folders, one
  // made with --separate-git-dir): git says where it is.
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // If root cannot be opened, for example because it does not exist yet, it is not refused. A bare
  // repository at root is accepted, even though git would call it a git directory.
  if (!fd.valid() || git_repository_kind(root, fd.get()) == repository_kind::bare) return 0;
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"rev-parse", "--is-inside-git-dir", "--absolute-git-dir"});
  what.output = &out;
  // If git finds no repository around root, its failure is only that, so it is kept away from
  // *failure.
  mw_failure none;  // no repository around it
  if (run_git(what, &none) != 0 || out.rfind("true\n", 0) != 0) return 0;
  std::string dir = out.substr(5);
  while (!dir.empty() && dir.back() == '\n') dir.pop_back();
  *failure = failure_printf(
      "Cannot import into %s: it lies inside the git directory %s; give the top of a work "
      "tree, or a folder of its own, instead",
      root, dir.c_str());
  return -1;
}

// Does everything by looking, without making anything, so it can run before open_import_target. If
// root cannot be opened, it is treated as no repository.
int refuse_command_engine_target(const char *root, const std::string &branch, mw_failure *failure) {
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const repository_kind kind =
      fd.valid() ? git_repository_kind(root, fd.get()) : repository_kind::none;
  if (kind == repository_kind::bare) {
    *failure = failure_printf(
        "--engine=commands needs a work tree, and %s is a bare repository; use the fast engine",
        root);
    return -1;
  }
  if (branch.empty()) return 0;
  // The name is checked with git run in ".", because root may not exist yet.
  if (!git_valid_branch_name(".", branch)) {
    *failure = failure_printf("'%s' is not a valid branch name", branch.c_str());
    return -1;
  }
  const std::string wanted = "refs/heads/" + branch;
  if (kind == repository_kind::none) {
    // The initial branch is compared as a full ref, in the same form as wanted.
    const std::string initial = git_initial_branch();
    if (wanted == initial) return 0;
    *failure = failure_printf(
        "--engine=commands writes only to the checked-out branch, and %s is no repository "
        "yet: git init would check out %s; use the fast engine for branch %s",
        root, short_name(initial), branch.c_str());
    return -1;
  }
  std::string current;
  if (git_current_branch(root, &current, failure) != 0) return -1;
  if (wanted == current) return 0;
  *failure = failure_printf(
      "--engine=commands writes only to the checked-out branch of %s; use the fast engine for "
      "branch %s",
      root, branch.c_str());
  return -1;
}

// The refusal comes before ov_mkdir_p, so nothing is created inside a git directory. The
// descriptor then belongs to target->root_dir.
int open_import_target(const char *root, const target_request &request, import_target *target,
                       mw_failure *failure) {
  target->root = root;
  if (refuse_root_in_git_directory(root, failure) != 0) return -1;
  // The result is unchecked; a root that could not be made is reported by the open below.
  ov_mkdir_p(root);
  int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *failure = failure_printf("Cannot open directory %s: %s", root, strerror(errno));
    return -1;
  }
  target->root_dir.reset(fd);
  // git init on an existing repository rewrites some of its configuration.
  const repository_kind kind = git_repository_kind(root, fd);
  // git init runs only where no repository was found, since the comment above says a second init
  // rewrites configuration.
  if (kind == repository_kind::none && run_git(git_args_in(root, {"init"}), failure) != 0)
    return -1;
  // target->bare must be set before choose_branch, which reads it.
  target->bare = kind == repository_kind::bare;
  return choose_branch(root, request, target, failure);
}

int check_import_target(const std::unordered_set<std::string> &page_paths, import_target *target,
                        mw_failure *failure) {
  // A branch that is not checked out writes nothing to the work tree, so there is nothing to
  // prepare or check there.
  if (!target->checked_out) return 0;
  const char *root = target->root;
  const int fd = target->root_dir.get();
  int rc = open_directory_at(fd, kWorkDirName, true, &target->work_dir);
  if (rc != 0) {
    *failure = failure_printf("Cannot open directory %s%c%s: %s", root, kPathSep, kWorkDirName,
                              strerror(rc));
    return -1;
  }
  // The exclude line is added after the work directory is opened, and only for a checked-out
  // branch.
  if (exclude_work_directory(root, failure) != 0) return -1;
  return look_at_page_paths(page_paths, *target, failure);
}

// Runs three refusals in a fixed order (local changes, obstacles in the paths, converting
// attributes). The first one that fails stops the rest and leaves its message in *failure.
int look_at_page_paths(const std::unordered_set<std::string> &page_paths,
                       const import_target &target, mw_failure *failure) {
  if (!target.checked_out) return 0;
  const char *root = target.root;
  if (refuse_local_changes(root, page_paths, failure) != 0 ||
      refuse_path_obstacles(root, target.root_dir.get(), page_paths, failure) != 0)
    return -1;
  return refuse_converting_attributes(root, page_paths, failure);
}

// Nothing is created: there is no ov_mkdir_p and no git init. A root that cannot be opened is
// reported as new, and target->root_dir is left unset. For a new root, target->bare and
// target->branch_ref keep their earlier values, because choose_branch is not reached.
int look_at_import_target(const char *root, const target_request &request, import_target *target,
                          bool *is_new, mw_failure *failure) {
  target->root = root;
  *is_new = false;
  if (refuse_root_in_git_directory(root, failure) != 0) return -1;
  const int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) target->root_dir.reset(fd);
  const repository_kind kind = fd >= 0 ? git_repository_kind(root, fd) : repository_kind::none;
  if (kind == repository_kind::none) {
    *is_new = true;
    return 0;
  }
  target->bare = kind == repository_kind::bare;
  return choose_branch(root, request, target, failure);
}

// Runs open_import_target and then check_import_target; the second runs only when the first
// returns 0.
int prepare_import_target(const char *root, const std::unordered_set<std::string> &page_paths,
                          const target_request &request, import_target *target,
                          mw_failure *failure) {
  if (open_import_target(root, request, target, failure) != 0) return -1;
  return check_import_target(page_paths, target, failure);
}
