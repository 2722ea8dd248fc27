#include "mw_plan/history_plan.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "mw_plan/git_identity.h"
#include "mw_plan/git_names.h"
#include "mw_plan/message_cleanup.h"
#include "mw_plan/portable_paths.h"
#include "mw_store/store.h"
#include "platform/ascii.h"

namespace {

constexpr char kUnknownPage[] = "Unknown_Page";

// git refuses a message it cleans to nothing, so an empty or blank comment
// gives way to the title and revision. A comment ends at its first NUL,
// which git does not take in a message either.
std::string revision_message(const mw_store_t &store, const mw_revision_t &rev, const char *title) {
  std::string message = git_cleanup_message(mw_store_comment(&store, rev));
  if (!message.empty()) return message;
  return git_cleanup_message(std::string(title) + " (revision " + std::to_string(rev.rev_id) + ")");
}

// last: the latest revision of the dump, null when it has none.
int64_t closing_date_of(const mw_store_t &store, const mw_revision_t *last) {
  if (last != nullptr) return git_date_seconds(mw_store_timestamp(&store, *last).text);
  int64_t completed = dump_time_seconds(store.dump_timestamp);
  return completed >= 0 ? completed : kFallbackGitSeconds;
}

// "dir/Name.wiki" -> "dir/Name~ID.wiki"; every page path ends in the
// extension.
std::string with_mark(const std::string &path, uint32_t page_id, std::string_view extension) {
  const size_t cut = path.size() - extension.size();
  return path.substr(0, cut) + "~" + std::to_string(page_id) + path.substr(cut);
}

}  // namespace

uint8_t hidden_fields(const mw_revision_t &rev) {
  uint8_t fields = 0;
  if ((rev.deleted & kDeletedText) != 0) fields |= kLeftOutText;
  if ((rev.deleted & kDeletedComment) != 0) fields |= kLeftOutComment;
  if ((rev.deleted & kDeletedUser) != 0) fields |= kLeftOutUser;
  return fields;
}

std::string removed_page_words(uint32_t page_id) {
  if (page_id == 0) return " (an \"Initialize\" file of a page no note names)";
  return " (page " + std::to_string(page_id) + ")";
}

namespace {

std::string ascii_lower(std::string s) {
  for (char &c : s) c = static_cast<char>(ascii::to_lower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

history_plan::history_plan(const mw_store_t &store, plan_settings settings)
    : store_(store),
      settings_(std::move(settings)),
      order_(mw_store_revision_order(store)),
      closing_date_(0) {
  closing_date_ =
      closing_date_of(store_, order_.empty() ? nullptr : &ordered_revision(order_.size() - 1));
  choose_revisions();
  for (size_t i = 0; i < revision_commits(); ++i) {
    const mw_revision_t &rev = revision_of_commit(i);
    if ((rev.deleted & (kDeletedText | kDeletedComment | kDeletedUser)) != 0) ++hidden_revisions_;
    if (!mw_store_has_revision_text(&store_, rev)) ++missing_texts_;
  }
  for (const mw_page_t &page : store_.pages)
    if (!includes(page)) ++pages_left_out_;
  touched_ids_.reserve(revision_commits());
  for (size_t i = 0; i < revision_commits(); ++i)
    touched_ids_.push_back(revision_of_commit(i).page_id);
  std::sort(touched_ids_.begin(), touched_ids_.end());
  touched_ids_.erase(std::unique(touched_ids_.begin(), touched_ids_.end()), touched_ids_.end());
  touched_ids_.shrink_to_fit();
  written_.assign(touched_ids_.size(), false);
  give_colliding_pages_names_of_their_own();
  if (!store_.redirect_pages.empty())
    for (uint32_t position : order_) {
      const mw_revision_t &rev = store_.revisions[position];
      if (mw_store_redirect(&store_, rev.page_id) != nullptr)
        latest_of_redirect_[rev.page_id] = rev.rev_id;
    }
  if (settings_.addresses == address_rule::unique)
    addresses_ = std::make_unique<unique_addresses>(unique_addresses::of_store(store_));
  if (settings_.holdings != nullptr) plan_continuation();
  for (const mw_page_t &page : store_.pages)
    if (gets_initialize(page)) ++untouched_commits_;
  choose_uploads();
}

// Without a namespace filter the history is the store's revisions as they
// are, and no list of them is kept.
void history_plan::choose_revisions() {
  filtered_ = !settings_.namespaces.empty() || settings_.holdings != nullptr;
  if (!filtered_) return;
  for (size_t i = 0; i < order_.size(); ++i) {
    const mw_revision_t &rev = ordered_revision(i);
    if (!includes_page_id(rev.page_id)) continue;
    if (settings_.holdings != nullptr && settings_.holdings->holds_revision(rev.rev_id)) {
      const uint8_t mark = settings_.holdings->mark_of(rev.rev_id);
      // Committed without its text by an import of an incomplete dump:
      // this dump's text gets a commit of its own.
      if ((mark & kMissingText) != 0 && mw_store_has_revision_text(&store_, rev)) {
        ++texts_filled_in_;
        kept_.push_back(static_cast<uint32_t>(i));
        continue;
      }
      ++revisions_held_;
      // What the branch recorded before the wiki hid it stays recorded;
      // a field its commit left out was never there, and one an import
      // warned of already is no news.
      const uint8_t hidden = hidden_fields(rev);
      if (settings_.hide_deleted && (hidden & ~mark & ~(mark >> kSeenHiddenShift)) != 0) {
        hidden_since_.push_back(rev.rev_id);
        seen_hidden_marks_.emplace_back(rev.rev_id,
                                        static_cast<uint8_t>(mark | hidden << kSeenHiddenShift));
      }
      continue;
    }
    kept_.push_back(static_cast<uint32_t>(i));
  }
  std::sort(hidden_since_.begin(), hidden_since_.end());
  std::sort(seen_hidden_marks_.begin(), seen_hidden_marks_.end());
}

uint8_t history_plan::left_out(const mw_revision_t &rev) const {
  uint8_t fields = 0;
  if (hides_text(rev))
    fields |= kLeftOutText;
  else if (!mw_store_has_revision_text(&store_, rev))
    fields |= kMissingText;
  if (settings_.hide_deleted) fields |= hidden_fields(rev) & (kLeftOutComment | kLeftOutUser);
  return fields;
}

bool history_plan::takes(size_t index) const {
  if (!filtered_) return true;
  return std::binary_search(kept_.begin(), kept_.end(), static_cast<uint32_t>(index));
}

// Works out, for a branch that holds part of this history already, which
// files move and which go. A path the history ends with is never removed:
// another page has taken it (a page moved onto a deleted one's title, a
// new page at a moved one's old title).
void history_plan::plan_continuation() {
  const branch_holdings &held = *settings_.holdings;
  bool orphans = false;
  for (const mw_page_t &page : store_.pages)
    if (includes(page)) targets_.insert(path_of(page));
  for (const mw_revision_t &rev : store_.revisions)
    if (mw_store_get_page(&store_, rev.page_id) == nullptr && includes_page_id(rev.page_id))
      orphans = true;
  if (orphans) targets_.insert(unknown_page_path());

  const int64_t completed = dump_time_seconds(store_.dump_timestamp);
  closing_commit_date_ = completed >= 0 ? completed : closing_date_;

  // By page id, so that the closing commits list them in a stable order.
  std::vector<uint32_t> ids;
  ids.reserve(held.pages.size());
  for (const auto &entry : held.pages) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  std::unordered_set<std::string> removed_paths;
  for (uint32_t id : ids) {
    const held_page &was = held.pages.at(id);
    auto at_head = held.files.find(was.path);
    if (at_head == held.files.end()) continue;  // nothing left to move or remove
    const bool keep_old = targets_.count(was.path) != 0;
    const mw_page_t *page = mw_store_get_page(&store_, id);
    if (page == nullptr || !includes(*page)) {
      if (!keep_old && removed_paths.insert(was.path).second) {
        closing_removals_.push_back({was.path, ""});
        removed_.push_back({id, was.path});
      }
      continue;
    }
    const std::string now = path_of(*page);
    if (now == was.path) continue;
    moved_.push_back({id, was.path, now});
    if (touched_position(id) != static_cast<size_t>(-1)) {
      moves_at_first_commit_[id] = keep_old ? std::string() : was.path;
      continue;
    }
    if (!keep_old) closing_moves_.push_back({was.path, ""});
    closing_moves_.push_back({now, at_head->second});
  }
  for (const std::string &path : held.unnoted_files) {
    if (held.files.count(path) == 0 || targets_.count(path) != 0) continue;
    if (removed_paths.insert(path).second) {
      closing_removals_.push_back({path, ""});
      removed_.push_back({0, path});
    }
  }
}

size_t history_plan::commits() const {
  return timeline_commits() + (closing_moves_.empty() ? 0 : 1) +
         (closing_removals_.empty() ? 0 : 1) + (upload_removals_.empty() ? 0 : 1) +
         untouched_commits_;
}

bool history_plan::gets_initialize(const mw_page_t &page) const {
  if (!includes(page) || touched_position(page.page_id) != static_cast<size_t>(-1)) return false;
  if (settings_.holdings == nullptr) return true;
  // A page the branch has a file of keeps it, whatever made it.
  return settings_.holdings->pages.count(page.page_id) == 0 &&
         settings_.holdings->files.count(path_of(page)) == 0;
}

size_t history_plan::store_revisions() const { return order_.size(); }

size_t history_plan::revision_commits() const { return filtered_ ? kept_.size() : order_.size(); }

const mw_revision_t &history_plan::revision_of_commit(size_t i) const {
  return ordered_revision(filtered_ ? kept_[i] : i);
}

const mw_revision_t &history_plan::ordered_revision(size_t index) const {
  return store_.revisions[order_[index]];
}

bool history_plan::includes(const mw_page_t &page) const {
  return settings_.namespaces.empty() || settings_.namespaces.count(page.namespace_id) != 0;
}

bool history_plan::includes_page_id(uint32_t page_id) const {
  if (settings_.namespaces.empty()) return true;
  const mw_page_t *page = mw_store_get_page(&store_, page_id);
  return page != nullptr ? includes(*page) : settings_.namespaces.count(0) != 0;
}

std::string history_plan::unknown_page_path() const {
  return page_file_path(0, kUnknownPage, settings_.layout, settings_.extension);
}

size_t history_plan::touched_position(uint32_t page_id) const {
  auto it = std::lower_bound(touched_ids_.begin(), touched_ids_.end(), page_id);
  if (it == touched_ids_.end() || *it != page_id) return static_cast<size_t>(-1);
  return static_cast<size_t>(it - touched_ids_.begin());
}

bool history_plan::hides_text(const mw_revision_t &rev) const {
  if ((rev.deleted & kDeletedText) == 0) return false;
  // A hidden text the dump does not hold (an XML export never holds one)
  // cannot be included: the page stays as it was rather than emptied.
  return settings_.hide_deleted || !mw_store_has_revision_text(&store_, rev);
}

// Titles that differ only in bytes the file names replace ("Ze:ta", "Ze ta")
// would write one file and interleave two histories. The page of the lowest
// id keeps the name; each other gets "~ID" before ".wiki", repeated until
// the name is taken by no page at all. Portable names meet only in letter
// case, and are told apart in every name of the path (portable_paths.h). Records of one id share
// their file; the revisions of pages the dump lacks keep the Unknown_Page file.
void history_plan::give_colliding_pages_names_of_their_own() {
  std::vector<const mw_page_t *> pages;
  pages.reserve(store_.pages.size());
  for (const mw_page_t &page : store_.pages)
    if (includes(page)) pages.push_back(&page);
  // By id, and records of one id in the order they came (their addresses).
  std::sort(pages.begin(), pages.end(), [](const mw_page_t *a, const mw_page_t *b) {
    return a->page_id != b->page_id ? a->page_id < b->page_id : a < b;
  });

  constexpr uint64_t kNoPage = uint64_t{1} << 32;   // owner of the Unknown_Page file
  std::unordered_map<std::string, uint64_t> owner;  // path -> page id
  for (size_t i = 0; i < revision_commits(); ++i)
    if (mw_store_get_page(&store_, revision_of_commit(i).page_id) == nullptr) {
      owner.emplace(unknown_page_path(), kNoPage);
      break;
    }
  if (settings_.names == name_rule::portable) {
    // Every page's path, whose names no other page's meet in any case.
    portable_paths placer(settings_.extension);
    for (const auto &entry : owner) placer.place(entry.first, entry.second);
    for (const mw_page_t *page : pages) {
      std::string path = unmarked_path(*page);
      std::string own = placer.place(path, page->page_id);
      owner.emplace(own, page->page_id);
      if (own != path) renamed_.push_back({page->page_id, page->namespace_id, page->title, own});
      own_paths_[page] = std::move(own);
    }
  } else {
    std::vector<std::pair<const mw_page_t *, std::string>> colliding;
    for (const mw_page_t *page : pages) {
      std::string path = unmarked_path(*page);
      auto [at, added] = owner.emplace(path, page->page_id);
      if (!added && at->second != page->page_id) colliding.emplace_back(page, std::move(path));
    }
    for (auto &[page, path] : colliding) {
      std::string own = with_mark(path, page->page_id, settings_.extension);
      while (!owner.emplace(own, page->page_id).second)
        own = with_mark(own, page->page_id, settings_.extension);
      own_paths_[page] = own;
      renamed_.push_back({page->page_id, page->namespace_id, page->title, std::move(own)});
    }
  }

  // Every path and every directory on the way, once, by its letters
  // folded: a case-insensitive file system holds one of each.
  std::unordered_set<std::string> names;
  for (const auto &entry : owner) {
    const std::string &path = entry.first;
    names.insert(path);
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
      names.insert(path.substr(0, at));
  }
  std::unordered_map<std::string, uint64_t> folded;
  for (const std::string &name : names) ++folded[ascii_lower(name)];
  for (const auto &entry : folded) case_collisions_ += entry.second - 1;
}

std::string history_plan::path_of(const mw_page_t &page) const {
  auto own = own_paths_.find(&page);
  return own != own_paths_.end() ? own->second : unmarked_path(page);
}

std::string history_plan::unmarked_path(const mw_page_t &page) const {
  return settings_.names == name_rule::portable
             ? portable_page_path(page.namespace_id, page.title, settings_.layout,
                                  settings_.extension)
             : page_file_path(page.namespace_id, page.title, settings_.layout, settings_.extension);
}

std::string history_plan::revision_note(const mw_revision_t &rev) const {
  std::string note = "mediawiki-revision: " + std::to_string(rev.rev_id) +
                     "\nmediawiki-page: " + std::to_string(rev.page_id) + "\n";
  if ((rev.deleted & kMinorEdit) != 0) note += "mediawiki-minor: 1\n";
  auto latest = latest_of_redirect_.find(rev.page_id);
  if (latest != latest_of_redirect_.end() && latest->second == rev.rev_id)
    note += redirect_line(rev);
  const uint8_t fields = left_out(rev);
  if ((fields & (kLeftOutText | kLeftOutComment | kLeftOutUser)) != 0) {
    std::string hidden;
    if ((fields & kLeftOutText) != 0) hidden += " text";
    if ((fields & kLeftOutComment) != 0) hidden += " comment";
    if ((fields & kLeftOutUser) != 0) hidden += " user";
    note += "mediawiki-hidden:" + hidden + "\n";
  }
  if ((fields & kMissingText) != 0) note += "mediawiki-missing: text\n";
  return note;
}

std::string history_plan::redirect_line(const mw_revision_t &rev) const {
  const mw_redirect_t &target = *mw_store_redirect(&store_, rev.page_id);
  std::string where = store_.strings.at(target.interwiki);
  if (!where.empty())
    where += ':';
  else if (target.namespace_id != 0)
    where = namespace_directory(target.namespace_id) + ":";
  // A line of its own, whatever the title holds.
  std::string title = where + store_.strings.at(target.title);
  std::replace(title.begin(), title.end(), '\n', ' ');
  return "mediawiki-redirect: " + git_utf8_fixup(title) + "\n";
}

bool history_plan::next(planned_commit &out) {
  return next_upload(out) || next_revision(out) || next_closing(out) || next_untouched(out);
}

void history_plan::closing_commit(planned_commit &out, std::vector<file_change> changes,
                                  const std::string &message) {
  out.path.clear();
  out.revision = nullptr;
  out.upload = nullptr;
  out.upload_source = nullptr;
  out.lfs_pointer = false;
  out.attributes.clear();
  out.text_from = nullptr;
  out.text_index = 0;
  out.writes_file = false;
  out.changes = std::move(changes);
  out.author_name = kImporterName;
  out.author_email = kImporterEmail;
  out.committer_name = kImporterName;
  out.committer_email = kImporterEmail;
  out.date = closing_commit_date_;
  out.message = git_utf8_fixup(git_cleanup_message(message));
  out.page_id = 0;
  out.rev_id = 0;
  out.title = "";
  out.pages_done = pages_done_;
  out.revisions_done = revisions_done_;
}

// After the new revisions of a continued branch: one commit moving the
// files of renamed pages that have no new revision, one removing the files
// of pages gone from the wiki.
bool history_plan::next_closing(planned_commit &out) {
  if (closing_done_ == 0) {
    closing_done_ = 1;
    if (!closing_moves_.empty()) {
      std::string message = "Move the files of pages renamed on the wiki\n\n";
      for (const moved_page &m : moved_)
        if (touched_position(m.page_id) == static_cast<size_t>(-1))
          message += m.from + " -> " + m.to + "\n";
      closing_commit(out, closing_moves_, message);
      return true;
    }
  }
  if (closing_done_ == 1) {
    closing_done_ = 2;
    if (!closing_removals_.empty()) {
      std::string message = "Remove the files of pages deleted from the wiki\n\n";
      for (const removed_page &r : removed_)
        message += r.path + removed_page_words(r.page_id) + "\n";
      closing_commit(out, closing_removals_, message);
      return true;
    }
  }
  if (closing_done_ == 2) {
    closing_done_ = 3;
    if (!upload_removals_.empty()) {
      std::string message = "Remove the uploaded files deleted from the wiki\n\n";
      for (const auto &[name, path] : removed_uploads_) {
        message += path;
        message += " (File:";
        message += name;
        message += ")\n";
      }
      closing_commit(out, upload_removals_, message);
      return true;
    }
  }
  return false;
}

void history_plan::identify(const char *user, bool user_hidden, planned_commit &out) const {
  auto mapped = user_hidden || settings_.authors.empty()
                    ? settings_.authors.end()
                    : settings_.authors.find(std::string(user));
  if (mapped != settings_.authors.end()) {
    // git trims what it is handed, and reads bytes that are not UTF-8 as
    // Latin-1; both engines are handed what it keeps.
    out.author_name = git_utf8_fixup(git_recorded_ident(mapped->second.name));
    out.author_email = git_utf8_fixup(git_recorded_ident(mapped->second.email));
    out.committer_name = out.author_name;
    out.committer_email = out.author_email;
  } else if (addresses_ != nullptr && !user_hidden) {
    out.author_name = unique_rule_author_name(user);
    out.author_email = addresses_->of(user);
    out.committer_name = out.author_name;
    out.committer_email = kImporterEmail;
  } else {
    out.author_name =
        user_hidden ? std::string(kHiddenUser) : git_utf8_fixup(git_author_name(user));
    char email[kAuthorEmailSize];
    format_author_email(out.author_name.c_str(), email, sizeof email);
    out.author_email = git_recorded_ident(email);
    out.committer_name = out.author_name;
    out.committer_email = kImporterEmail;
  }
}

bool history_plan::next_revision(planned_commit &out) {
  if (next_revision_ >= revision_commits()) return false;
  const size_t commit = next_revision_++;
  const size_t index = filtered_ ? kept_[commit] : commit;
  const mw_revision_t &rev = ordered_revision(index);
  const mw_page_t *page = mw_store_get_page(&store_, rev.page_id);
  const char *title = page != nullptr ? page->title : kUnknownPage;
  const bool hide = settings_.hide_deleted;

  out.path = page != nullptr ? path_of(*page) : unknown_page_path();
  out.revision = &rev;
  out.upload = nullptr;
  out.upload_source = nullptr;
  out.lfs_pointer = false;
  out.attributes.clear();
  out.writes_file = true;
  out.changes.clear();
  if (hides_text(rev)) {
    // The file stays as the page's last shown revision left it, or as it
    // was before this history when none has been shown yet.
    auto shown = shown_text_.find(rev.page_id);
    out.writes_file = shown != shown_text_.end();
    out.text_from = out.writes_file ? &ordered_revision(shown->second) : nullptr;
    out.text_index = out.writes_file ? shown->second : 0;
  } else {
    out.text_from = &rev;
    out.text_index = index;
    shown_text_[rev.page_id] = index;
  }
  identify(mw_store_user(&store_, rev), hide && (rev.deleted & kDeletedUser) != 0, out);
  out.date = git_date_seconds(mw_store_timestamp(&store_, rev).text);
  out.message = hide && (rev.deleted & kDeletedComment) != 0
                    ? std::string(kHiddenCommentSubject) + "\n"
                    : git_utf8_fixup(revision_message(store_, rev, title));
  out.page_id = rev.page_id;
  out.rev_id = rev.rev_id;
  out.title = title;

  const size_t touched = touched_position(rev.page_id);
  if (!written_[touched]) {
    written_[touched] = true;
    ++pages_done_;  // the untouched pages count on from these
    auto moved = moves_at_first_commit_.find(rev.page_id);
    if (moved != moves_at_first_commit_.end()) {
      const held_page &was = settings_.holdings->pages.at(rev.page_id);
      if (!moved->second.empty()) out.changes.push_back({moved->second, ""});
      // A hidden first text: the file moves as the branch head has it.
      if (!out.writes_file)
        out.changes.push_back({out.path, settings_.holdings->files.at(was.path)});
    }
  }
  out.pages_done = pages_done_;
  out.revisions_done = ++revisions_done_;
  return true;
}

bool history_plan::next_untouched(planned_commit &out) {
  while (next_page_ < store_.pages.size()) {
    const mw_page_t &page = store_.pages[next_page_++];
    // Later pages are tested against the revisions' pages only, so two
    // untouched pages sharing an id each get their commit.
    if (!gets_initialize(page)) continue;
    out.path = path_of(page);
    out.changes.clear();
    out.revision = nullptr;
    out.upload = nullptr;
    out.upload_source = nullptr;
    out.lfs_pointer = false;
    out.attributes.clear();
    out.text_from = nullptr;
    out.text_index = 0;
    out.writes_file = true;
    out.author_name = kImporterName;
    out.author_email = kImporterEmail;
    out.committer_name = kImporterName;
    out.committer_email = kImporterEmail;
    out.date = closing_date_;
    out.message = git_utf8_fixup(git_cleanup_message(std::string("Initialize ") + page.title));
    out.page_id = page.page_id;
    out.rev_id = 0;
    out.title = page.title;
    out.pages_done = ++pages_done_;
    out.revisions_done = revisions_done_;
    return true;
  }
  return false;
}

std::unordered_set<std::string> history_plan::page_paths() const {
  std::unordered_set<std::string> paths;
  if (settings_.holdings != nullptr) {
    // What a continued branch writes or removes, and nothing else.
    for (uint32_t page_id : touched_ids_) {
      const mw_page_t *page = mw_store_get_page(&store_, page_id);
      paths.insert(page != nullptr ? path_of(*page) : unknown_page_path());
    }
    for (const moved_page &m : moved_) {
      paths.insert(m.from);
      paths.insert(m.to);
    }
    for (const removed_page &r : removed_) paths.insert(r.path);
    for (const mw_page_t &page : store_.pages)
      if (gets_initialize(page)) paths.insert(path_of(page));
    return paths;
  }
  for (uint32_t page_id : touched_ids_) {
    const mw_page_t *page = mw_store_get_page(&store_, page_id);
    paths.insert(page != nullptr ? path_of(*page) : unknown_page_path());
  }
  for (const mw_page_t &page : store_.pages)
    if (includes(page) && touched_position(page.page_id) == static_cast<size_t>(-1))
      paths.insert(path_of(page));
  return paths;
}
