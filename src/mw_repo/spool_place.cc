#include "mw_repo/spool_place.h"

#include <fcntl.h>

#include "mw_git/git_steps.h"
#include "mw_plan/git_names.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

namespace {

constexpr char kSpoolInGitDir[] = "tessel-spool";

}  // namespace

void import_spool_directory(const char *root, const std::string &branch, std::string *dir,
                            bool *temporary) {
  *dir = std::string(root) + kPathSep + kWorkDirName;
  *temporary = false;
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A root still to be made becomes a repository with a work tree.
  if (!fd.valid()) return;
  const repository_kind kind = git_repository_kind(root, fd.get());
  if (kind == repository_kind::none) return;
  // Whatever git cannot answer here, the import itself reports later.
  mw_failure ignored;
  if (kind == repository_kind::work_tree) {
    std::string current;
    if (branch.empty() || git_current_branch(root, &current, &ignored) != 0 ||
        current == "refs/heads/" + branch)
      return;
  }
  std::string git_dir;
  if (git_directory(root, &git_dir, &ignored) != 0) return;
  *dir = git_dir + kPathSep + kSpoolInGitDir;
  *temporary = true;
}
