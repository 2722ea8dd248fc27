#include "mw_git/git_steps.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "mw_git/git_command.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/lfs_attributes.h"

namespace {

// Settings of the user's own configuration that would change what is
// recorded or stop the import: signing (a passphrase per commit), hooks,
// end-of-line conversion and attributes (texts must stay byte for byte),
// another commit encoding, and a garbage collection left running in the
// background after the import has returned.
// Nor may the repository's own configuration run a program: a file system
// monitor, a garbage collection or maintenance after a commit, hooks.
// Filter drivers are turned off by name (configured_filters).
constexpr const char *kOverrides[] = {
    "commit.gpgsign=false",   "core.hooksPath=/dev/null",      "core.autocrlf=false",
    "core.safecrlf=false",    "core.attributesFile=/dev/null", "i18n.commitEncoding=UTF-8",
    "gc.autoDetach=false",    "core.fsmonitor=false",          "gc.auto=0",
    "maintenance.auto=false",
};

// The filter drivers the configuration of the repository at root names
// ("filter.<driver>.clean" and the like), each set to run nothing. Read
// again whenever the configuration file changes.
class filter_overrides {
 public:
  std::vector<std::string> of(const char *root) {
    const std::string key(root);
    const std::string stamp = config_stamp(key);
    std::lock_guard<std::mutex> hold(lock_);
    auto found = known_.find(key);
    if (found != known_.end() && found->second.stamp == stamp) return found->second.settings;
    entry fresh{stamp, read(root)};
    return known_.insert_or_assign(key, std::move(fresh)).first->second.settings;
  }

 private:
  struct entry {
    std::string stamp;
    std::vector<std::string> settings;
  };

  static std::string config_stamp(const std::string &root) {
    struct stat st;
    for (const char *name : {"/.git/config", "/config"}) {
      if (stat((root + name).c_str(), &st) == 0)
        return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return "";
  }

  static std::vector<std::string> read(const char *root) {
    git_invocation what;
    std::string out;
    what.args = {"-C", root};
    for (const char *setting : kOverrides) {
      what.args.emplace_back("-c");
      what.args.emplace_back(setting);
    }
    what.args.insert(what.args.end(),
                     {"config", "--name-only", "-z", "--get-regexp", "^filter\\."});
    what.output = &out;
    mw_failure none;  // exit status 1: no filter configured
    std::vector<std::string> settings;
    if (run_git(what, &none) != 0) return settings;
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\0', at);
      if (end == std::string::npos) end = out.size();
      const std::string name = out.substr(at, end - at);
      at = end + 1;
      const size_t last_dot = name.rfind('.');
      if (last_dot == std::string::npos || last_dot <= 7) continue;
      const std::string driver = name.substr(0, last_dot);  // "filter.<driver>"
      for (const char *key : {".clean=", ".smudge=", ".process=", ".required=false"}) {
        std::string setting = driver + key;
        if (std::find(settings.begin(), settings.end(), setting) == settings.end())
          settings.push_back(std::move(setting));
      }
    }
    return settings;
  }

  std::mutex lock_;
  std::unordered_map<std::string, entry> known_;
};

// The repositories the user trusts although another user owns them
// (safe.directory): git reads that setting only from the user's and the
// system's configuration, which every other git here goes without, so it
// is read once from there and handed on.
std::vector<std::string> trusted_directories() {
  git_invocation what;
  std::string out;
  what.args = {"-C", "/", "config", "--get-all", "-z", "safe.directory"};
  what.output = &out;
  what.users_configuration = true;
  mw_failure unset;  // exit status 1: not set
  std::vector<std::string> settings;
  if (run_git(what, &unset) != 0) return settings;
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\0', at);
    if (end == std::string::npos) end = out.size();
    settings.push_back("safe.directory=" + out.substr(at, end - at));
    at = end + 1;
  }
  return settings;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::vector<std::string> git_args_in(const char *root, std::vector<std::string> command) {
  std::vector<std::string> args = {"-C", root};
  for (const char *setting : kOverrides) {
    args.emplace_back("-c");
    args.emplace_back(setting);
  }
  static const std::vector<std::string> trusted = trusted_directories();
  for (const std::string &setting : trusted) {
    args.emplace_back("-c");
    args.push_back(setting);
  }
  static filter_overrides filters;
  for (std::string &setting : filters.of(root)) {
    args.emplace_back("-c");
    args.push_back(std::move(setting));
  }
  args.insert(args.end(), std::make_move_iterator(command.begin()),
              std::make_move_iterator(command.end()));
  return args;
}

repository_kind git_repository_kind(const char *root, int root_fd) {
  struct stat st;
  if (fstatat(root_fd, ".git", &st, AT_SYMLINK_NOFOLLOW) == 0) return repository_kind::work_tree;
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"rev-parse", "--git-dir", "--is-bare-repository"});
  what.output = &out;
  // Failing here means no repository at all, which is not an error.
  mw_failure ignored;
  return run_git(what, &ignored) == 0 && out == ".\ntrue\n" ? repository_kind::bare
                                                            : repository_kind::none;
}

int git_directory(const char *root, std::string *dir, mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"rev-parse", "--absolute-git-dir"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  *dir = trimmed(out);
  return 0;
}

int git_common_directory(const char *root, std::string *dir, mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"rev-parse", "--path-format=absolute", "--git-common-dir"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  *dir = trimmed(out);
  return 0;
}

bool git_valid_branch_name(const char *root, const std::string &name) {
  mw_failure ignored;
  return !name.empty() && name[0] != '-' &&
         run_git(git_args_in(root, {"check-ref-format", "refs/heads/" + name}), &ignored) == 0;
}

int git_checked_out_elsewhere(const char *root, const std::string &branch_ref,
                              std::string *work_tree, mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"worktree", "list", "--porcelain"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  std::string own;
  if (git_directory(root, &own, failure) != 0) return -1;
  // Records are "worktree <path>", then "HEAD ...", "branch <ref>" or
  // "detached", ended by an empty line. The first record is the main work
  // tree.
  work_tree->clear();
  std::string path;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    if (line.rfind("worktree ", 0) == 0) path = line.substr(9);
    if (line != "branch " + branch_ref) continue;
    // The work tree is root's own when its git directory is root's.
    std::string theirs;
    if (git_directory(path.c_str(), &theirs, failure) != 0) return -1;
    if (theirs != own) {
      *work_tree = path;
      return 0;
    }
  }
  return 0;
}

int git_add_file(const char *root, const std::string &path, mw_failure *failure) {
  return run_git(git_args_in(root, {"add", "-f", "--", path}), failure);
}

int git_commit_planned(const char *root, const planned_commit &commit, const char *message_path,
                       mw_failure *failure) {
  char date[kGitDateSize];
  format_git_seconds(commit.date, date, sizeof date);
  git_invocation what;
  // --only takes the path from the work tree and leaves whatever else the
  // owner has staged out of the commit, and staged.
  // Without a path (a commit that leaves the file as it is) it records the
  // branch's tree unchanged.
  what.args = git_args_in(root, {"commit", "--allow-empty", "--no-verify", "--cleanup=verbatim",
                                 "-F", message_path, "--only"});
  if (commit.writes_file || !commit.changes.empty()) what.args.emplace_back("--");
  if (!commit.attributes.empty()) what.args.emplace_back(kAttributesPath);
  if (commit.writes_file) what.args.push_back(commit.path);
  for (const file_change &change : commit.changes) what.args.push_back(change.path);
  what.env = {
      "GIT_AUTHOR_NAME=" + commit.author_name,
      "GIT_AUTHOR_EMAIL=" + commit.author_email,
      std::string("GIT_AUTHOR_DATE=") + date,
      "GIT_COMMITTER_NAME=" + commit.committer_name,
      "GIT_COMMITTER_EMAIL=" + commit.committer_email,
      std::string("GIT_COMMITTER_DATE=") + date,
  };
  return run_git(what, failure);
}

int git_current_branch(const char *root, std::string *ref, mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"symbolic-ref", "-q", "HEAD"});
  what.output = &out;
  // Exit status 1 without a message: HEAD is detached.
  mw_failure ignored;
  if (run_git(what, &ignored) != 0) {
    what.args = git_args_in(root, {"rev-parse", "--git-dir"});
    if (run_git(what, failure) != 0) return -1;
    ref->clear();
    return 0;
  }
  *ref = trimmed(out);
  return 0;
}

std::string git_initial_branch() {
  git_invocation what;
  std::string out;
  // Outside any repository, so that only the user's and the system's
  // settings count, as they do for git init.
  what.args = {"-C", "/", "config", "--get", "init.defaultBranch"};
  what.output = &out;
  what.users_configuration = true;
  mw_failure unset;  // exit status 1: not set
  const std::string name = run_git(what, &unset) == 0 ? trimmed(out) : std::string();
  return "refs/heads/" + (name.empty() ? std::string("master") : name);
}

int git_resolve_ref(const char *root, const std::string &ref, std::string *id,
                    mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"for-each-ref", "--format=%(objectname)", ref});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  *id = trimmed(out.substr(0, out.find('\n')));
  return 0;
}
