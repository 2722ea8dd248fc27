/*
 * Writes the page files an import left at the branch head into the work tree and records them in
 * an index file. Texts come from the store, literal contents and uploads are written directly,
 * moved files are read back from the repository in a single git cat-file --batch, and removals
 * delete files. Each path written or removed is appended, NUL-terminated, to one list. A final git
 * update-index -z --stdin, run against the given index file, applies that list in one call.
 */
#include "mw_repo/work_tree_sync.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_store/store.h"
#include "platform/nofollow_files.h"
#include "platform/platform.h"

namespace {

// The files moved in from the branch head, read in one git cat-file.
int write_moved_files(const import_target &target, const head_files &files, std::string *paths,
                      mw_failure *failure) {
  // No moved blobs: git is not started at all.
  if (files.blobs.empty()) return 0;
  // order keeps the paths in the sequence of the ids in request; cat-file answers in request
  // order, so replies are matched to paths by position.
  std::vector<const std::string *> order;
  std::string request;
  for (const auto &entry : files.blobs) {
    order.push_back(&entry.first);
    request += entry.second + "\n";
  }
  git_invocation read;
  std::string out;
  read.args = git_args_in(target.root, {"cat-file", "--batch"});
  read.input = &request;
  read.output = &out;
  if (run_git(read, failure) != 0) return -1;
  // "<id> blob <size>\n<content>\n" for each.
  size_t at = 0;
  for (const std::string *path : order) {
    const size_t line_end = out.find('\n', at);
    // The header's last space comes before the size: for a header like "<id> blob 12\n" the size
    // is 12, and the content is the 12 bytes after the newline.
    const size_t space = line_end == std::string::npos ? line_end : out.rfind(' ', line_end);
    const uint64_t size =
        space == std::string::npos ? 0 : strtoull(out.c_str() + space + 1, nullptr, 10);
    // Rejects a reply with no header line, a header without a space of its own, or a size that
    // would run past the end of the output.
    if (line_end == std::string::npos || space < at || size > out.size() - line_end - 1) {
      *failure = failure_printf("git cat-file failed: no blob for %s", path->c_str());
      return -1;
    }
    if (write_page_file(target, *path, out.data() + line_end + 1, size, failure) != 0) return -1;
    // Steps over the content and the newline cat-file puts after it, so at lands on the next
    // header.
    at = line_end + 1 + size + 1;
    *paths += *path;
    *paths += '\0';
  }
  return 0;
}

}  // namespace

// The work tree and the index follow the branch for the files the import
// wrote, and for nothing else.
int check_out_page_files(const import_target &target, const mw_store_t *store,
                         const head_files &files, const std::string &index_path,
                         mw_failure *failure) {
  std::string paths;
  for (const auto &[path, revision] : files.texts) {
    uint64_t len = 0;
    text_buffer text;
    // A null revision leaves text empty, so the file is written with length 0.
    if (revision != nullptr) text = mw_store_read_revision_text(store, *revision, &len);
    if (write_page_file(target, path, text.get(), text ? len : 0, failure) != 0) return -1;
    paths += path;
    paths += '\0';
  }
  for (const auto &[path, bytes] : files.contents) {
    if (write_page_file(target, path, bytes.data(), bytes.size(), failure) != 0) return -1;
    paths += path;
    paths += '\0';
  }
  for (const auto &[path, where] : files.uploads) {
    if (write_upload_file(target, path, *where, failure) != 0) return -1;
    paths += path;
    paths += '\0';
  }
  if (write_moved_files(target, files, &paths, failure) != 0) return -1;
  for (const std::string &path : files.removals) {
    // remove_file_at reports an errno value, which strerror turns into the message.
    if (const int rc = remove_file_at(target.root_dir.get(), path); rc != 0) {
      *failure = failure_printf("Cannot remove %s%c%s: %s", target.root, kPathSep, path.c_str(),
                                strerror(rc));
      return -1;
    }
    paths += path;
    paths += '\0';
  }
  // Nothing was written or removed, so the index file is left untouched.
  if (paths.empty()) return 0;
  git_invocation what;
  // --remove: a path whose file is gone leaves the index too.
  what.args = git_args_in(target.root, {"update-index", "--add", "--remove", "-z", "--stdin"});
  // GIT_INDEX_FILE points git at the caller's copy of the index instead of the repository's own.
  what.env = {"GIT_INDEX_FILE=" + index_path};
  what.input = &paths;
  return run_git(what, failure);
}
