/*
 * Plans the commits of a store's history. The constructor sorts the store's revisions in place,
 * fixes the closing date and collects the sorted, unique page ids that revisions touch. next
 * yields one commit per revision in that order, then one "Initialize" commit for each page whose
 * id no revision has. pages_done_ and revisions_done_ keep counting across both phases, and
 * written_ marks which touched pages have been counted. page_paths computes the same paths the
 * commits use.
 */
#include "mw_git/history_plan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "mw_git/git_identity.h"
#include "mw_git/git_names.h"
#include "mw_git/message_cleanup.h"
#include "mw_store/store.h"

namespace {

// A revision whose page id has no page in the store gets this title, with its file in namespace 0.
constexpr char kUnknownPage[] = "Unknown_Page";

// git refuses a message it cleans to nothing, so an empty or blank comment
// gives way to the title and revision. A comment ends at its first NUL,
// which git does not take in a message either.
std::string revision_message(const mw_revision_t &rev, const char *title) {
  // A comment that cleans to nothing, such as "   ", falls back to something like "Main (revision
  // 42)", cleaned the same way.
  std::string message = git_cleanup_message(rev.comment.view());
  if (!message.empty()) return message;
  return git_cleanup_message(std::string(title) + " (revision " +
                             std::to_string(rev.rev_id) + ")");
}

int64_t closing_date_of(const mw_store_t &store) {
  // The revisions are sorted before this is called, so back() is the last revision committed.
  if (!store.revisions.empty()) return git_date_seconds(store.revisions.back().timestamp);
  int64_t completed = dump_time_seconds(store.dump_timestamp);
  // A negative dump time falls back to kFallbackGitSeconds.
  return completed >= 0 ? completed : kFallbackGitSeconds;
}

}  // namespace

history_plan::history_plan(mw_store_t &store, page_layout layout)
    : store_(store), layout_(layout), closing_date_(0) {
  // The sort must come first: the closing date reads the last revision, and the commits follow
  // this order.
  mw_store_sort_revisions(&store_);
  closing_date_ = closing_date_of(store_);
  touched_ids_.reserve(store_.revisions.size());
  for (const mw_revision_t &rev : store_.revisions) touched_ids_.push_back(rev.page_id);
  // Sorting and removing duplicates lets touched_position binary-search. For example, revisions on
  // pages 7, 3, 7 give {3, 7}.
  std::sort(touched_ids_.begin(), touched_ids_.end());
  touched_ids_.erase(std::unique(touched_ids_.begin(), touched_ids_.end()), touched_ids_.end());
  touched_ids_.shrink_to_fit();
  // One flag per unique touched page, none counted yet.
  written_.assign(touched_ids_.size(), false);
}

size_t history_plan::touched_position(uint32_t page_id) const {
  auto it = std::lower_bound(touched_ids_.begin(), touched_ids_.end(), page_id);
  // size_t(-1) serves as "not touched".
  if (it == touched_ids_.end() || *it != page_id) return static_cast<size_t>(-1);
  return static_cast<size_t>(it - touched_ids_.begin());
}

size_t history_plan::revision_commits() const { return store_.revisions.size(); }

bool history_plan::next(planned_commit &out) {
  // Short-circuiting means untouched pages come only after every revision has been yielded.
  return next_revision(out) || next_untouched(out);
}

bool history_plan::next_revision(planned_commit &out) {
  if (next_revision_ >= store_.revisions.size()) return false;
  const size_t index = next_revision_++;
  const mw_revision_t &rev = store_.revisions[index];
  const mw_page_t *page = mw_store_get_page(&store_, rev.page_id);
  const char *title = page != nullptr ? page->title : kUnknownPage;

  out.path = page_file_path(page != nullptr ? page->namespace_id : 0, title, layout_);
  out.revision = &rev;
  out.revision_index = index;
  out.author_name = git_author_name(rev.user.c_str());
  char email[kAuthorEmailSize];
  format_author_email(out.author_name.c_str(), email, sizeof email);
  out.author_email = git_recorded_ident(email);
  out.committer_name = out.author_name;
  // The committer has the author's name but the importer's email.
  out.committer_email = kImporterEmail;
  out.date = git_date_seconds(rev.timestamp);
  out.message = revision_message(rev, title);
  out.page_id = rev.page_id;
  out.rev_id = rev.rev_id;
  out.title = title;

  // The id is always found, because touched_ids_ holds every revision's page id while the store is
  // unchanged. A page counts on its first revision: revisions on pages 3, 7, 3 report pages_done
  // 1, 2, 2.
  const size_t touched = touched_position(rev.page_id);
  if (!written_[touched]) {
    written_[touched] = true;
    ++pages_done_;
  }
  out.pages_done = pages_done_;
  // The untouched pages count on from the pages the revisions touched.
  out.revisions_done = ++revisions_done_;
  return true;
}

bool history_plan::next_untouched(planned_commit &out) {
  while (next_page_ < store_.pages.size()) {
    const mw_page_t &page = store_.pages[next_page_++];
    // Later pages are tested against the revisions' pages only, so two
    // untouched pages sharing an id each get their commit.
    if (touched_position(page.page_id) != static_cast<size_t>(-1)) continue;
    out.path = page_file_path(page.namespace_id, page.title, layout_);
    out.revision = nullptr;
    // No revision, so this index carries no meaning.
    out.revision_index = 0;
    out.author_name = kImporterName;
    out.author_email = kImporterEmail;
    out.committer_name = kImporterName;
    out.committer_email = kImporterEmail;
    out.date = closing_date_;
    out.message = git_cleanup_message(std::string("Initialize ") + page.title);
    out.page_id = page.page_id;
    out.rev_id = 0;
    out.title = page.title;
    // Counting continues after the touched pages. With 2 touched pages, the first untouched one
    // reports 3, while revisions_done stays at the total.
    out.pages_done = ++pages_done_;
    out.revisions_done = revisions_done_;
    return true;
  }
  return false;
}

std::unordered_set<std::string> history_plan::page_paths() const {
  std::unordered_set<std::string> paths;
  // A touched id with no page gets the unknown page's path, as its commits do.
  for (uint32_t page_id : touched_ids_) {
    const mw_page_t *page = mw_store_get_page(&store_, page_id);
    paths.insert(page != nullptr ? page_file_path(page->namespace_id, page->title, layout_)
                                 : page_file_path(0, kUnknownPage, layout_));
  }
  // The set drops a path produced twice.
  for (const mw_page_t &page : store_.pages)
    if (touched_position(page.page_id) == static_cast<size_t>(-1))
      paths.insert(page_file_path(page.namespace_id, page.title, layout_));
  return paths;
}
