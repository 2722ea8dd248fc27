/*
 * Runs git status once and refuses the import when any page path shows up in its output, so the
 * import never writes over an uncommitted change, an untracked file or an ignored one. The message
 * names the first such path in status's order.
 */
#include "mw_repo/local_changes.h"

#include <string_view>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "platform/platform.h"

int refuse_local_changes(const char *root, const std::unordered_set<std::string> &page_paths,
                         mw_failure *failure) {
  // With no paths to protect, git is not run at all.
  if (page_paths.empty()) return 0;
  git_invocation what;
  std::string out;
  // No optional locks: a status run only to look must not rewrite the
  // owner's index.
  what.args = git_args_in(root, {"--no-optional-locks", "status", "--porcelain=v1", "-z",
                                 "--untracked-files=all", "--ignored=traditional", "--no-renames"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;

  // Entries are "XY path", each ended by a NUL.
  std::string_view rest = out;
  // Fewer than four bytes cannot hold "XY " plus a path, so the walk stops there; with
  // --no-renames each entry carries a single path.
  while (rest.size() > 3) {
    size_t end = rest.find('\0');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (entry.size() < 4) continue;
    std::string path(entry.substr(3));
    if (page_paths.count(path) == 0) continue;
    std::string_view status = entry.substr(0, 2);
    if (status == "??" || status == "!!")
      *failure = failure_printf(
          "%s%c%s is not tracked, and the import would overwrite it; move or "
          "remove it first",
          root, kPathSep, path.c_str());
    else
      *failure = failure_printf(
          "%s%c%s has local changes that the import would overwrite; commit, "
          "move or remove it first",
          root, kPathSep, path.c_str());
    return -1;
  }
  return 0;
}
