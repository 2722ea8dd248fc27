#include "mw_repo/kept_holdings_reader.h"

#include "mw_repo/holdings_reader.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "mw_plan/kept_holdings.h"
#include "mw_repo/repository_view.h"

namespace {

// The first parent named in a commit object's header; "" for none.
std::string first_parent(std::string_view commit) {
  size_t at = 0;
  while (at < commit.size()) {
    size_t end = commit.find('\n', at);
    if (end == std::string_view::npos) end = commit.size();
    const std::string_view line = commit.substr(at, end - at);
    if (line.empty()) break;  // the header ends
    if (line.starts_with("parent ")) return std::string(line.substr(7));
    at = end + 1;
  }
  return "";
}

}  // namespace

int read_kept_holdings(const char *root, const std::string &branch_ref, const std::string &head,
                       const std::string &notes, const std::string &extension,
                       branch_holdings *holdings, mw_failure *failure) {
  const std::vector<std::string> names = {notes + ":" + kept_holdings_path(branch_ref), notes};
  bool file_found = false, notes_found = false;
  kept_holdings kept;
  bool decoded = false;
  std::string notes_parent;
  const int rc = read_objects(
      root, names,
      [&](size_t index, bool found, std::string_view content) {
        if (index == 0) {
          file_found = found;
          if (found) decoded = decode_kept_holdings(content, &kept);
        } else {
          notes_found = found;
          if (found) notes_parent = first_parent(content);
        }
      },
      failure);
  if (rc != 0) return -1;
  // Written for another head (someone committed on top, or the branch was
  // reset), or the notes moved on since (a note added by hand): the
  // history is the one to read.
  if (!file_found || !notes_found || !decoded || kept.head != head ||
      kept.notes_parent != notes_parent)
    return 0;
  // A kept file names only page files; one that names anything else was
  // not written by an import, and the history decides.
  for (const auto &[page, path] : kept.page_paths)
    if (!names_page_file(path, extension)) return 0;
  // Written by an older build, which kept no revision's page: the history
  // says, once, and the next import keeps it.
  if (!kept.revisions.empty() && kept.revision_pages.size() != kept.revisions.size()) return 0;
  // Written by a build that kept no upload version: the notes may name
  // some all the same.
  if (!kept.uploads_kept) return 0;
  for (const auto &[name, path] : kept.upload_paths)
    if (!names_tree_file(path)) return 0;

  std::unordered_map<std::string, tree_entry> tree;
  if (list_tree(root, head, &tree, failure) != 0) return -1;
  branch_holdings read;
  read.files.reserve(tree.size());
  for (auto &[path, entry] : tree) read.files.emplace(path, std::move(entry.id));
  read.revisions = std::move(kept.revisions);
  read.revision_pages = std::move(kept.revision_pages);
  read.marks.insert(kept.marks.begin(), kept.marks.end());
  read.pages.reserve(kept.page_paths.size());
  for (auto &[page, path] : kept.page_paths) {
    auto blob = read.files.find(path);
    std::string id = blob != read.files.end() ? blob->second : "";
    read.pages.emplace(page, held_page{std::move(path), std::move(id)});
  }
  read.uploads.insert(kept.uploads.begin(), kept.uploads.end());
  read.upload_paths.insert(kept.upload_paths.begin(), kept.upload_paths.end());
  *holdings = std::move(read);
  return 1;
}
