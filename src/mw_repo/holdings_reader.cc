#include "mw_repo/holdings_reader.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/git_names.h"
#include "mw_plan/history_plan.h"
#include "mw_repo/repository_view.h"

namespace {

constexpr std::string_view kRevisionKey = "mediawiki-revision: ";
constexpr std::string_view kPageKey = "mediawiki-page: ";
constexpr std::string_view kUploadKey = "mediawiki-upload: ";

// What a note says its commit left out of the revision (branch_holdings.h).
uint8_t left_out_of(std::string_view note) {
  uint8_t mark = 0;
  for (size_t at = 0; at < note.size();) {
    size_t end = note.find('\n', at);
    if (end == std::string_view::npos) end = note.size();
    const std::string_view line = note.substr(at, end - at);
    at = end + 1;
    if (line == "mediawiki-missing: text") mark |= kMissingText;
    if (!line.starts_with("mediawiki-hidden:")) continue;
    for (std::string_view rest = line.substr(17); !rest.empty();) {
      const size_t cut = rest.find(' ');
      const std::string_view word = rest.substr(0, cut);
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
      if (word == "text") mark |= kLeftOutText;
      if (word == "comment") mark |= kLeftOutComment;
      if (word == "user") mark |= kLeftOutUser;
    }
  }
  return mark;
}

// A noted commit: its id, revision and page, newest first as git log
// lists them.
struct noted_commit {
  std::string id;
  uint32_t revision;
  uint32_t page;
};

// A commit noted with an upload version: its id and the version's key.
struct noted_upload {
  std::string id;
  std::string key;
};

// The rest of the line after key, where a line of note begins with it.
bool line_after(std::string_view note, std::string_view key, std::string *value) {
  for (size_t at = note.find(key); at != std::string_view::npos; at = note.find(key, at + 1)) {
    if (at != 0 && note[at - 1] != '\n') continue;
    const size_t begin = at + key.size();
    const size_t end = note.find('\n', begin);
    *value = std::string(note.substr(begin, end == std::string_view::npos ? end : end - begin));
    return true;
  }
  return false;
}

bool number_after(std::string_view note, std::string_view key, uint32_t *value) {
  for (size_t at = note.find(key); at != std::string_view::npos; at = note.find(key, at + 1)) {
    if (at != 0 && note[at - 1] != '\n') continue;
    *value = static_cast<uint32_t>(
        strtoul(std::string(note.substr(at + key.size(), 12)).c_str(), nullptr, 10));
    return true;
  }
  return false;
}

// Every commit reachable from head with a note naming a revision.
int read_noted_commits(const char *root, const std::string &head, branch_holdings *holdings,
                       std::vector<noted_commit> *commits, std::vector<noted_upload> *uploads,
                       mw_failure *failure) {
  git_invocation what;
  std::string out;
  // \x01 opens each commit: a note never holds one.
  what.args = git_args_in(
      root, {"log", std::string("--notes=") + kNotesRef, "--format=%x01%H%n%N", head, "--"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  size_t at = out.find('\x01');
  std::unordered_set<uint32_t> seen;  // the newest commit of a revision speaks for it
  while (at != std::string::npos) {
    const size_t next = out.find('\x01', at + 1);
    const std::string_view entry(out.data() + at + 1,
                                 (next == std::string::npos ? out.size() : next) - at - 1);
    at = next;
    const size_t line_end = entry.find('\n');
    if (line_end == std::string_view::npos) continue;
    uint32_t rev = 0, page = 0;
    const std::string_view note = entry.substr(line_end + 1);
    std::string key;
    if (line_after(note, kUploadKey, &key) && !upload_name_of_key(key).empty()) {
      uploads->push_back({std::string(entry.substr(0, line_end)), std::move(key)});
      continue;
    }
    if (!number_after(note, kRevisionKey, &rev)) {
      // An "Initialize" commit's: the page's file, and no revision.
      if (number_after(note, kPageKey, &page))
        commits->push_back({std::string(entry.substr(0, line_end)), 0, page});
      continue;
    }
    holdings->revisions.push_back(rev);
    if (seen.insert(rev).second) {
      const uint8_t mark = left_out_of(note);
      if (mark != 0) holdings->marks[rev] = mark;
    }
    if (number_after(note, kPageKey, &page))
      commits->push_back({std::string(entry.substr(0, line_end)), rev, page});
  }
  std::sort(holdings->revisions.begin(), holdings->revisions.end());
  holdings->revisions.erase(std::unique(holdings->revisions.begin(), holdings->revisions.end()),
                            holdings->revisions.end());
  return 0;
}

// The file each commit wrote (added or modified, not removed), by commit
// id; a commit that wrote none is absent. A commit that wrote more than
// one, or one that is no page file (for uploads: one in a folder of git's
// or tessel's own), goes into *foreign instead.
int written_files(const char *root, const std::vector<const std::string *> &ids,
                  const std::string &extension, bool uploads,
                  std::unordered_map<std::string, std::string> *written,
                  std::unordered_set<std::string> *foreign, mw_failure *failure) {
  if (ids.empty()) return 0;
  std::string request;
  for (const std::string *id : ids) request += *id + "\n";
  git_invocation what;
  std::string out;
  what.args = git_args_in(
      root, {"diff-tree", "--stdin", "-r", "--root", "--no-renames", "--name-status", "-z"});
  what.input = &request;
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // "<commit>\0" then "<status>\0<path>\0" for each file it changed.
  std::string commit;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\0', at);
    if (end == std::string::npos) end = out.size();
    std::string_view token(out.data() + at, end - at);
    at = end + 1;
    if (token.size() >= 40 &&
        token.find_first_not_of("0123456789abcdef") == std::string_view::npos) {
      commit = std::string(token);
      continue;
    }
    size_t path_end = out.find('\0', at);
    if (path_end == std::string::npos) path_end = out.size();
    std::string path(out.data() + at, path_end - at);
    at = path_end + 1;
    if (token.empty() || token[0] == 'D' || foreign->count(commit) != 0) continue;
    const bool fits = uploads ? names_tree_file(path) : names_page_file(path, extension);
    if (!fits || !written->emplace(commit, std::move(path)).second) {
      written->erase(commit);
      foreign->insert(commit);
    }
  }
  return 0;
}

// The upload versions the notes name, of commits that wrote one file (an
// upload's), and the file the newest of each upload wrote. A commit that
// wrote more, or none, is no import's upload commit: its note counts for
// nothing.
int read_upload_holdings(const char *root, const std::vector<noted_upload> &uploads,
                         branch_holdings *holdings, std::vector<std::string> *ignored,
                         mw_failure *failure) {
  std::vector<const std::string *> ids;
  ids.reserve(uploads.size());
  for (const noted_upload &upload : uploads) ids.push_back(&upload.id);
  std::unordered_map<std::string, std::string> written;
  std::unordered_set<std::string> foreign;
  if (written_files(root, ids, "", true, &written, &foreign, failure) != 0) return -1;
  // Newest first: the first commit of a name wrote its file last.
  for (const noted_upload &upload : uploads) {
    auto path = written.find(upload.id);
    if (path == written.end()) {
      if (foreign.count(upload.id) != 0) ignored->push_back(upload.id);
      continue;
    }
    holdings->uploads.insert(upload.key);
    holdings->upload_paths.emplace(upload_name_of_key(upload.key), path->second);
  }
  return 0;
}

}  // namespace

bool names_page_file(const std::string &path, const std::string &extension) {
  if (path.size() <= extension.size() ||
      path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
    return false;
  return names_tree_file(path);
}

bool names_tree_file(const std::string &path) {
  if (path.empty()) return false;
  for (size_t begin = 0; begin < path.size();) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + begin, end - begin);
    if (part.empty() || part == "." || part == ".." || part == ".git" || part == kWorkDirName)
      return false;
    begin = end + 1;
  }
  return true;
}

int read_branch_holdings(const char *root, const std::string &head, const std::string &extension,
                         branch_holdings *holdings, std::vector<std::string> *ignored,
                         mw_failure *failure) {
  std::vector<noted_commit> commits;
  std::vector<noted_upload> uploads;
  if (read_noted_commits(root, head, holdings, &commits, &uploads, failure) != 0) return -1;
  std::unordered_map<std::string, tree_entry> tree;
  if (list_tree(root, head, &tree, failure) != 0) return -1;
  holdings->files.reserve(tree.size());
  for (auto &[path, entry] : tree) holdings->files.emplace(path, std::move(entry.id));

  // Each page's commits, newest first; the newest that wrote a file names
  // the page's file. Most pages are settled by their newest commit; one
  // that is not (its text came back as it was, or was hidden) has twice as
  // many of its older commits asked about in each next round.
  std::unordered_map<uint32_t, std::vector<size_t>> by_page;
  for (size_t i = 0; i < commits.size(); ++i) by_page[commits[i].page].push_back(i);
  std::unordered_map<uint32_t, size_t> tried;  // page -> commits of it asked about
  std::unordered_set<std::string> not_imported;
  for (auto &entry : by_page) tried[entry.first] = 0;
  for (size_t round_size = 1; !tried.empty(); round_size *= 2) {
    std::vector<const std::string *> ids;
    for (auto &[page, next] : tried) {
      const std::vector<size_t> &its = by_page[page];
      for (size_t i = next; i < its.size() && i < next + round_size; ++i)
        ids.push_back(&commits[its[i]].id);
    }
    std::unordered_map<std::string, std::string> written;
    std::unordered_set<std::string> foreign;
    if (written_files(root, ids, extension, false, &written, &foreign, failure) != 0) return -1;
    for (const std::string &id : foreign) {
      ignored->push_back(id);
      not_imported.insert(id);
    }
    for (auto it = tried.begin(); it != tried.end();) {
      const std::vector<size_t> &its = by_page[it->first];
      const size_t end = std::min(its.size(), it->second + round_size);
      bool settled = false;
      for (size_t i = it->second; i < end && !settled; ++i) {
        if (not_imported.count(commits[its[i]].id) != 0) continue;
        auto found = written.find(commits[its[i]].id);
        if (found == written.end()) continue;
        auto blob = holdings->files.find(found->second);
        holdings->pages[it->first] = {found->second,
                                      blob != holdings->files.end() ? blob->second : ""};
        settled = true;
      }
      it->second = end;
      // Settled, or no commit of it ever wrote a file.
      if (settled || end == its.size()) {
        it = tried.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The revisions only notes on commits of someone else's name are not
  // held: the import makes them.
  if (!not_imported.empty()) {
    std::vector<uint32_t> claimed;
    for (const noted_commit &commit : commits)
      if (not_imported.count(commit.id) != 0) claimed.push_back(commit.revision);
    std::sort(claimed.begin(), claimed.end());
    std::vector<uint32_t> kept;
    std::set_difference(holdings->revisions.begin(), holdings->revisions.end(), claimed.begin(),
                        claimed.end(), std::back_inserter(kept));
    holdings->revisions = std::move(kept);
  }
  if (read_upload_holdings(root, uploads, holdings, ignored, failure) != 0) return -1;
  // The newest noted commit of a revision names its page.
  std::unordered_map<uint32_t, uint32_t> page_of;
  for (const noted_commit &commit : commits)
    if (commit.revision != 0 && not_imported.count(commit.id) == 0)
      page_of.emplace(commit.revision, commit.page);
  holdings->revision_pages.reserve(holdings->revisions.size());
  for (uint32_t rev : holdings->revisions) {
    auto found = page_of.find(rev);
    holdings->revision_pages.push_back(found != page_of.end() ? found->second : 0);
  }
  return 0;
}
