/*
 * Checks, before an import writes page files, that nothing stands where those files or their
 * folders must go, and that no git attribute would rewrite their bytes. tracked_entries gathers
 * the modes of the index and, when HEAD exists, of HEAD's tree. refuse_path_obstacles compares
 * each page path and each of its parent folders against those entries and against the working tree
 * on disk. refuse_converting_attributes asks git check-attr about the same paths. Each stops at
 * the first problem with a root/path message and -1.
 */
#include "mw_repo/path_obstacles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "platform/platform.h"

namespace {

// Splits NUL-ended records.
std::vector<std::string_view> records(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    // A last record with no closing NUL is still returned; an empty text gives no records.
    size_t end = text.find('\0');
    out.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return out;
}

// path -> mode of every entry of the index and of the branch's tree.
int tracked_entries(const char *root, std::unordered_map<std::string, std::string> *modes,
                    mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.output = &out;
  // "MODE SHA STAGE\tPATH" for the index, "MODE TYPE SHA\tPATH" for HEAD.
  what.args = git_args_in(root, {"ls-files", "-z", "-s"});
  if (run_git(what, failure) != 0) return -1;
  std::string head;
  what.args = git_args_in(root, {"rev-parse", "-q", "--verify", "HEAD"});
  what.output = &head;
  // On an unborn branch rev-parse fails, which is expected, so its message goes to a throwaway
  // failure and only the index is read.
  mw_failure quiet;
  const bool born = run_git(what, &quiet) == 0;
  if (born) {
    std::string tree;
    what.args = git_args_in(root, {"ls-tree", "-r", "-z", "--full-tree", "HEAD"});
    what.output = &tree;
    if (run_git(what, failure) != 0) return -1;
    out += tree;
  }
  for (std::string_view r : records(out)) {
    size_t tab = r.find('\t');
    if (tab == std::string_view::npos) continue;
    // Both formats put the mode before the first space and the path after the tab; emplace keeps
    // the first mode seen, so for a path in both the index's mode wins.
    modes->emplace(std::string(r.substr(tab + 1)), std::string(r.substr(0, r.find(' '))));
  }
  return 0;
}

int refuse(const char *root, const std::string &entry, const char *what, const char *needed,
           const std::string &page, mw_failure *failure) {
  *failure =
      failure_printf("%s%c%s is %s, where the import needs %s for %s; move or remove it first",
                     root, kPathSep, entry.c_str(), what, needed, page.c_str());
  return -1;
}

// Modes 120000 and 160000 are git's symbolic link and submodule entries; every other tracked mode
// is reported as a file.
const char *kind_of_mode(const std::string &mode) {
  if (mode == "120000") return "a symbolic link";
  if (mode == "160000") return "a submodule";
  return "a file";
}

}  // namespace

int refuse_path_obstacles(const char *root, int root_fd,
                          const std::unordered_set<std::string> &page_paths, mw_failure *failure) {
  std::unordered_map<std::string, std::string> modes;
  if (tracked_entries(root, &modes, failure) != 0) return -1;
  std::unordered_set<std::string> tracked_dirs;
  // Every prefix ending just before a slash is a folder git tracks: "a/b/c" gives "a" and "a/b".
  for (const auto &[path, mode] : modes)
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
      tracked_dirs.insert(path.substr(0, at));

  for (const std::string &page : page_paths) {
    // Each parent folder of the page must be a folder: neither a tracked entry nor a non-directory
    // on disk.
    for (size_t at = page.find('/'); at != std::string::npos; at = page.find('/', at + 1)) {
      const std::string dir = page.substr(0, at);
      auto tracked = modes.find(dir);
      if (tracked != modes.end())
        return refuse(root, dir, kind_of_mode(tracked->second), "a directory", page, failure);
      struct stat st;
      // AT_SYMLINK_NOFOLLOW makes a link to a folder count as a link; a path that does not exist
      // yet passes.
      if (fstatat(root_fd, dir.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        return refuse(root, dir, S_ISLNK(st.st_mode) ? "a symbolic link" : "a file", "a directory",
                      page, failure);
    }
    if (tracked_dirs.count(page) != 0)
      return refuse(root, page, "a directory", "a file", page, failure);
    auto tracked = modes.find(page);
    // Only plain or executable regular-file modes may stand at the page's own path.
    if (tracked != modes.end() && tracked->second != "100644" && tracked->second != "100755")
      return refuse(root, page, kind_of_mode(tracked->second), "a file", page, failure);
    struct stat st;
    if (fstatat(root_fd, page.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
      return refuse(root, page,
                    S_ISDIR(st.st_mode)   ? "a directory"
                    : S_ISLNK(st.st_mode) ? "a symbolic link"
                                          : "not a regular file",
                    "a file", page, failure);
  }
  return 0;
}

int refuse_converting_attributes(const char *root,
                                 const std::unordered_set<std::string> &page_paths,
                                 mw_failure *failure) {
  if (page_paths.empty()) return 0;
  std::string paths;
  for (const std::string &p : page_paths) {
    paths += p;
    paths += '\0';
  }
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"check-attr", "-z", "--stdin", "text", "eol", "crlf", "filter",
                                 "ident", "working-tree-encoding"});
  what.input = &paths;
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // Triples of path, attribute, value; "unspecified" and "unset" (binary,
  // no filter) leave the bytes alone.
  const std::vector<std::string_view> r = records(out);
  for (size_t i = 0; i + 2 < r.size(); i += 3) {
    const std::string_view value = r[i + 2];
    // Any other value refuses, for example "set" for text or "crlf" for eol.
    if (value == "unspecified" || value == "unset") continue;
    *failure = failure_printf(
        "%s%c%.*s has the git attribute %.*s (%.*s), which would change page texts "
        "on their way into git; import into a repository without it, or give page "
        "files -text -filter in its attributes",
        root, kPathSep, static_cast<int>(r[i].size()), r[i].data(),
        static_cast<int>(r[i + 1].size()), r[i + 1].data(), static_cast<int>(value.size()),
        value.data());
    return -1;
  }
  return 0;
}
