#include "mw_git/history_plan.h"

#include <cstring>
#include <string_view>

#include "mw_git/git_identity.h"
#include "mw_git/git_names.h"
#include "mw_git/message_cleanup.h"
#include "mw_store/store.h"

namespace {

constexpr char kUnknownPage[] = "Unknown_Page";

// git refuses a message it cleans to nothing, so an empty or blank comment
// gives way to the title and revision. A comment ends at its first NUL,
// which git does not take in a message either.
std::string revision_message(const mw_revision_t &rev, const char *title) {
  std::string message = git_cleanup_message(rev.comment.view());
  if (!message.empty()) return message;
  return git_cleanup_message(std::string(title) + " (revision " +
                             std::to_string(rev.rev_id) + ")");
}

int64_t closing_date_of(const mw_store_t &store) {
  if (!store.revisions.empty()) return git_date_seconds(store.revisions.back().timestamp);
  int64_t completed = dump_time_seconds(store.dump_timestamp);
  return completed >= 0 ? completed : kFallbackGitSeconds;
}

}  // namespace

history_plan::history_plan(mw_store_t &store) : store_(store), closing_date_(0) {
  mw_store_sort_revisions(&store_);
  closing_date_ = closing_date_of(store_);
}

size_t history_plan::revision_commits() const { return store_.revisions.size(); }

bool history_plan::next(planned_commit &out) {
  return next_revision(out) || next_untouched(out);
}

bool history_plan::next_revision(planned_commit &out) {
  if (next_revision_ >= store_.revisions.size()) return false;
  const size_t index = next_revision_++;
  const mw_revision_t &rev = store_.revisions[index];
  const mw_page_t *page = mw_store_get_page(&store_, rev.page_id);
  const char *title = page != nullptr ? page->title : kUnknownPage;

  out.path = page_file_path(page != nullptr ? page->namespace_id : 0, title);
  out.revision = &rev;
  out.revision_index = index;
  out.author_name = git_author_name(rev.user.c_str());
  char email[kAuthorEmailSize];
  format_author_email(out.author_name.c_str(), email, sizeof email);
  out.author_email = git_recorded_ident(email);
  out.committer_name = out.author_name;
  out.committer_email = kImporterEmail;
  out.date = git_date_seconds(rev.timestamp);
  out.message = revision_message(rev, title);
  out.page_id = rev.page_id;
  out.rev_id = rev.rev_id;
  out.title = title;

  touched_.insert(rev.page_id);
  out.pages_done = static_cast<int>(touched_.size());
  out.revisions_done = ++revisions_done_;
  // The untouched pages count on from the pages the revisions touched.
  pages_done_ = out.pages_done;
  return true;
}

bool history_plan::next_untouched(planned_commit &out) {
  while (next_page_ < store_.pages.size()) {
    const mw_page_t &page = store_.pages[next_page_++];
    // Later pages are tested against the revisions' pages only, so two
    // untouched pages sharing an id each get their commit.
    if (touched_.count(page.page_id) != 0) continue;
    out.path = page_file_path(page.namespace_id, page.title);
    out.revision = nullptr;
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
    out.pages_done = ++pages_done_;
    out.revisions_done = revisions_done_;
    return true;
  }
  return false;
}

std::unordered_set<std::string> history_plan::page_paths() const {
  std::unordered_set<std::string> paths;
  std::unordered_set<uint32_t> touched;
  for (const mw_revision_t &rev : store_.revisions) {
    if (!touched.insert(rev.page_id).second) continue;
    const mw_page_t *page = mw_store_get_page(&store_, rev.page_id);
    paths.insert(page != nullptr ? page_file_path(page->namespace_id, page->title)
                                 : page_file_path(0, kUnknownPage));
  }
  for (const mw_page_t &page : store_.pages)
    if (touched.count(page.page_id) == 0)
      paths.insert(page_file_path(page.namespace_id, page.title));
  return paths;
}
