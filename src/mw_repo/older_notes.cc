#include "mw_repo/older_notes.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/git_names.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/portable_names.h"
#include "mw_repo/holdings_reader.h"
#include "mw_store/store.h"

namespace {

constexpr std::string_view kInitialize = "Initialize ";

// The empty blob's id in SHA-1 and in SHA-256 repositories.
bool is_empty_blob(std::string_view id) {
  return id == "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391" ||
         id == "473a0f4c3be8a93681a267e3b1e9a7dcda1185436fe141f7749120a303721813";
}

bool is_commit_id(std::string_view text) {
  return (text.size() == 40 || text.size() == 64) &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The next field of text up to a NUL (or its end); text moves past it.
std::string_view next_field(std::string_view *text) {
  const size_t end = text->find('\0');
  const std::string_view field = text->substr(0, end);
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  return field;
}

// The next of git log's entries, each opened by \x01 in its format, into
// *entry without it; rest moves past it. False when none is left.
bool next_log_entry(std::string_view *rest, std::string_view *entry) {
  while (!rest->empty()) {
    const size_t next = rest->find('\x01', 1);
    *entry = rest->substr(0, next);
    rest->remove_prefix(next == std::string_view::npos ? rest->size() : next);
    if (entry->front() != '\x01') continue;
    entry->remove_prefix(1);
    return true;
  }
  return false;
}

// A commit of tessel's form: author and committer tessel's own, and the
// message "Initialize TITLE" and nothing more.
struct initialize_commit {
  std::string id;
  std::string title;
  std::string path;  // the one empty file it added, once checked
};

// Along head, newest first. git's filters only narrow the walk to
// commits that name tessel somewhere; each is then checked exactly.
int find_initialize_commits(const char *root, const std::string &head,
                            std::vector<initialize_commit> *found, mw_failure *failure) {
  const std::string who = std::string(kImporterName) + " <" + kImporterEmail + ">";
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"log", "--fixed-strings", "--author=" + who, "--committer=" + who,
                                 "--grep=" + std::string(kInitialize),
                                 "--format=%x01%H%x00%an%x00%ae%x00%cn%x00%ce%x00%B", head, "--"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  std::string_view rest(out);
  std::string_view entry;
  while (next_log_entry(&rest, &entry)) {
    const std::string_view id = next_field(&entry);
    if (!is_commit_id(id) || next_field(&entry) != kImporterName ||
        next_field(&entry) != kImporterEmail || next_field(&entry) != kImporterName ||
        next_field(&entry) != kImporterEmail)
      continue;
    std::string_view message = entry;
    while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    if (!message.starts_with(kInitialize) || message.size() == kInitialize.size() ||
        message.find('\n') != std::string_view::npos ||
        message.find('\0') != std::string_view::npos)
      continue;
    found->push_back({std::string(id), std::string(message.substr(kInitialize.size())), ""});
  }
  return 0;
}

// A file a commit changed, as git diff-tree --raw gives it.
struct file_change_seen {
  std::string status, mode, old_blob, new_blob, path;
};

// What each of ids changed, by commit id; a commit that changed nothing
// is absent.
int changes_of(const char *root, const std::vector<const std::string *> &ids,
               std::unordered_map<std::string, std::vector<file_change_seen>> *changes,
               mw_failure *failure) {
  if (ids.empty()) return 0;
  std::string request;
  for (const std::string *id : ids) request += *id + "\n";
  git_invocation what;
  std::string out;
  what.args = git_args_in(
      root, {"diff-tree", "--stdin", "-r", "--root", "--no-renames", "--raw", "--no-abbrev", "-z"});
  what.input = &request;
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // "<commit>\0" then ":<old mode> <new mode> <old id> <new id> <status>\0<path>\0"
  // for each change.
  std::string commit;
  std::string_view rest(out);
  while (!rest.empty()) {
    const std::string_view token = next_field(&rest);
    if (!token.starts_with(':')) {
      commit = std::string(token);
      continue;
    }
    std::vector<std::string> parts;
    for (std::string_view fields = token.substr(1); !fields.empty();) {
      const size_t cut = fields.find(' ');
      parts.emplace_back(fields.substr(0, cut));
      fields.remove_prefix(cut == std::string_view::npos ? fields.size() : cut + 1);
    }
    parts.resize(5);
    (*changes)[commit].push_back(
        {parts[4], parts[1], parts[2], parts[3], std::string(next_field(&rest))});
  }
  return 0;
}

// Keeps of commits those that added exactly one file, empty, a page file
// with extension, and changed nothing else; sets their path.
int keep_single_empty_additions(const char *root, const std::string &extension,
                                std::vector<initialize_commit> *commits, mw_failure *failure) {
  std::vector<const std::string *> ids;
  ids.reserve(commits->size());
  for (const initialize_commit &commit : *commits) ids.push_back(&commit.id);
  std::unordered_map<std::string, std::vector<file_change_seen>> changes;
  if (changes_of(root, ids, &changes, failure) != 0) return -1;
  std::vector<initialize_commit> kept;
  for (initialize_commit &c : *commits) {
    auto it = changes.find(c.id);
    if (it == changes.end() || it->second.size() != 1) continue;
    const file_change_seen &added = it->second[0];
    if (added.status != "A" || added.mode != "100644" || !is_empty_blob(added.new_blob) ||
        !names_page_file(added.path, extension))
      continue;
    c.path = added.path;
    kept.push_back(std::move(c));
  }
  *commits = std::move(kept);
  return 0;
}

// Whether a commit wrote a text of its own: added or changed a file to
// bytes that are not those of a file it removed (a move).
bool writes_own_text(const std::vector<file_change_seen> &changes) {
  std::unordered_set<std::string> moved;
  for (const file_change_seen &c : changes)
    if (c.status == "D") moved.insert(c.old_blob);
  for (const file_change_seen &c : changes)
    if ((c.status == "A" || c.status == "M") && moved.count(c.new_blob) == 0) return true;
  return false;
}

// The newest commit along head noted with each of wanted: its id, author
// name and subject.
struct noted_revision_commit {
  std::string id, author, subject;
};
int find_revision_commits(const char *root, const std::string &head,
                          const std::unordered_set<uint32_t> &wanted,
                          std::unordered_map<uint32_t, noted_revision_commit> *found,
                          mw_failure *failure) {
  constexpr std::string_view kRevisionKey = "mediawiki-revision: ";
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"log", std::string("--notes=") + kNotesRef,
                                 "--format=%x01%H%x00%an%x00%s%x00%N", head, "--"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  std::string_view rest(out);
  std::string_view entry;
  while (next_log_entry(&rest, &entry)) {
    const std::string_view id = next_field(&entry), author = next_field(&entry),
                           subject = next_field(&entry);
    // tessel's notes open with the revision.
    if (!is_commit_id(id) || !entry.starts_with(kRevisionKey)) continue;
    entry.remove_prefix(kRevisionKey.size());
    uint32_t rev = 0;
    const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), rev);
    if (ec != std::errc() || end == entry.data() + entry.size() || *end != '\n' ||
        wanted.count(rev) == 0)
      continue;
    found->emplace(
        rev, noted_revision_commit{std::string(id), std::string(author), std::string(subject)});
  }
  return 0;
}

std::string path_of_title(int32_t namespace_id, const std::string &title,
                          const plan_settings &planning) {
  return planning.names == name_rule::portable
             ? portable_page_path(namespace_id, title.c_str(), planning.layout, planning.extension)
             : page_file_path(namespace_id, title.c_str(), planning.layout, planning.extension);
}

// Whether path is where title's file goes in some namespace: one of the
// named ones, one of the dump's, or the one its first folder names.
bool is_path_of_title(const std::string &path, const std::string &title,
                      const std::set<int32_t> &namespaces, const plan_settings &planning) {
  for (int32_t ns : namespaces)
    if (path_of_title(ns, title, planning) == path) return true;
  constexpr std::string_view kNumbered = "Namespace_";
  if (!path.starts_with(kNumbered)) return false;
  int32_t ns = 0;
  const char *first = path.data() + kNumbered.size(), *last = path.data() + path.size();
  const auto [end, ec] = std::from_chars(first, last, ns);
  return ec == std::errc() && end != last && *end == '/' &&
         path_of_title(ns, title, planning) == path;
}

// The newest commit along head that touched each of paths.
int newest_touches(const char *root, const std::string &head,
                   const std::unordered_set<std::string> &paths,
                   std::unordered_map<std::string, std::string> *newest, mw_failure *failure) {
  if (paths.empty()) return 0;
  std::string request = head + "\n--\n";
  for (const std::string &path : paths) request += path + "\n";
  git_invocation what;
  std::string out;
  what.args =
      git_args_in(root, {"log", "--stdin", "--format=%x01%H", "--name-only", "--no-renames", "-z"});
  what.env = {"GIT_LITERAL_PATHSPECS=1"};
  what.input = &request;
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // "\x01<commit>\0" then "\n<path>\0..." for the paths it touched.
  std::string commit;
  std::string_view rest(out);
  while (!rest.empty()) {
    std::string_view token = next_field(&rest);
    if (token.starts_with('\x01')) {
      commit = std::string(token.substr(1));
      continue;
    }
    if (token.starts_with('\n')) token.remove_prefix(1);
    if (!token.empty()) newest->emplace(std::string(token), commit);
  }
  return 0;
}

// Which fields the commits of held revisions that store shows hidden left
// out, as the commits show it: the placeholder author or message, and no
// text of their own. Where a commit does not tell (it wrote no text: the
// text was left out, or was the text before), or no commit is found, the
// fields count as left out.
int mark_hidden_fields(const char *root, const std::string &head, const mw_store_t &store,
                       branch_holdings *holdings, mw_failure *failure) {
  std::unordered_map<uint32_t, uint8_t> hidden;  // revision -> fields hidden, not marked
  std::unordered_set<uint32_t> wanted;
  for (const mw_revision_t &rev : store.revisions) {
    const uint8_t fields = hidden_fields(rev) & ~holdings->mark_of(rev.rev_id);
    if (fields == 0 || !holdings->holds_revision(rev.rev_id)) continue;
    hidden[rev.rev_id] = fields;
    wanted.insert(rev.rev_id);
  }
  if (hidden.empty()) return 0;
  std::unordered_map<uint32_t, noted_revision_commit> commits;
  if (find_revision_commits(root, head, wanted, &commits, failure) != 0) return -1;
  std::vector<const std::string *> ids;
  ids.reserve(commits.size());
  for (const auto &[rev, commit] : commits) ids.push_back(&commit.id);
  std::unordered_map<std::string, std::vector<file_change_seen>> changes;
  if (changes_of(root, ids, &changes, failure) != 0) return -1;
  for (const auto &[rev, fields] : hidden) {
    uint8_t left_out = fields;
    auto commit = commits.find(rev);
    if (commit != commits.end()) {
      const noted_revision_commit &c = commit->second;
      if (c.author != kHiddenUser) left_out &= ~kLeftOutUser;
      if (c.subject != kHiddenCommentSubject) left_out &= ~kLeftOutComment;
      auto changed = changes.find(c.id);
      if (changed != changes.end() && writes_own_text(changed->second)) left_out &= ~kLeftOutText;
    }
    if (left_out != 0) holdings->marks[rev] = holdings->mark_of(rev) | left_out;
  }
  return 0;
}

}  // namespace

int complete_older_notes(const char *root, const std::string &head, const mw_store_t &store,
                         const plan_settings &planning, bool hidden_included,
                         branch_holdings *holdings, mw_failure *failure) {
  if (!hidden_included && mark_hidden_fields(root, head, store, holdings, failure) != 0) return -1;

  std::vector<initialize_commit> commits;
  if (find_initialize_commits(root, head, &commits, failure) != 0 ||
      keep_single_empty_additions(root, planning.extension, &commits, failure) != 0)
    return -1;
  if (commits.empty()) return 0;
  std::set<int32_t> namespaces;
  for (int32_t ns = 0; ns <= 15; ++ns) namespaces.insert(ns);
  for (const mw_page_t &page : store.pages) namespaces.insert(page.namespace_id);
  std::unordered_set<std::string> owned;
  for (const auto &[page, held] : holdings->pages) owned.insert(held.path);
  // The newest "Initialize" commit of each path that is still as it left it.
  std::unordered_map<std::string, const initialize_commit *> candidates;
  for (const initialize_commit &c : commits) {
    auto at_head = holdings->files.find(c.path);
    if (at_head == holdings->files.end() || !is_empty_blob(at_head->second) ||
        owned.count(c.path) != 0 || !is_path_of_title(c.path, c.title, namespaces, planning))
      continue;
    candidates.emplace(c.path, &c);
  }
  std::unordered_set<std::string> paths;
  for (const auto &[path, commit] : candidates) paths.insert(path);
  std::unordered_map<std::string, std::string> newest;
  if (newest_touches(root, head, paths, &newest, failure) != 0) return -1;
  std::unordered_map<std::string, std::string> trusted;  // path -> title
  std::unordered_set<std::string> titles;
  for (const auto &[path, commit] : candidates) {
    auto last = newest.find(path);
    if (last == newest.end() || last->second != commit->id) continue;
    trusted.emplace(path, commit->title);
    titles.insert(commit->title);
  }
  // A page of the dump whose file it is; only titles among them are tried.
  for (const mw_page_t &page : store.pages) {
    if (page.title == nullptr || titles.count(page.title) == 0 ||
        holdings->pages.count(page.page_id) != 0)
      continue;
    auto file = trusted.find(path_of_title(page.namespace_id, page.title, planning));
    if (file == trusted.end()) continue;
    holdings->pages[page.page_id] = {file->first, holdings->files.at(file->first)};
    trusted.erase(file);
  }
  for (const auto &[path, title] : trusted) holdings->unnoted_files.push_back(path);
  std::sort(holdings->unnoted_files.begin(), holdings->unnoted_files.end());
  return 0;
}
