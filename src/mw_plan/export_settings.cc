/*
 * Bridges the library's context-free progress callback to an import observer, and copies a
 * finished plan's figures into an export report. The observer's context points at the caller's
 * callback pointer, and call_progress dereferences it on each commit.
 */
#include "mw_plan/export_settings.h"

#include "mw_store/store.h"

namespace {

void call_progress(void *context, int pages_done, int revisions_done, const char *title) {
  (*static_cast<const mw_progress_fn *>(context))(pages_done, revisions_done, title);
}

}  // namespace

import_observer progress_observer(const mw_progress_fn *progress) {
  import_observer watch;
  // A null callback leaves every member of the observer null, so nothing is called. progress
  // itself must not be null, because it is dereferenced here.
  if (*progress == nullptr) return watch;
  watch.context = const_cast<mw_progress_fn *>(progress);
  watch.on_commit = call_progress;
  return watch;
}

void report_plan(const history_plan &plan, mw_export_report *report) {
  report->renamed = plan.renamed_pages();
  report->case_collisions = plan.case_collisions();
  // Portable names check out everywhere by their making.
  if (plan.settings().names == name_rule::plain)
    report->checkout = find_checkout_problems(plan.page_paths(), kNamedCheckoutProblems);
  report->hidden_revisions = plan.hidden_revisions();
  report->missing_texts = plan.missing_texts();
  // This is every page record of the store less those outside the chosen namespaces: 120 records
  // with 20 left out report 100.
  report->pages = plan.store().pages.size() - plan.pages_left_out();
  report->revisions = plan.revision_commits();
  report->pages_left_out = plan.pages_left_out();
  report->revisions_left_out = plan.revisions_left_out();
  report->revisions_held = plan.revisions_held();
  report->hidden_since = plan.hidden_since();
  report->moved = plan.moved_pages();
  report->removed = plan.removed_pages();
  report->commits = plan.commits();
  report->initialize_commits = plan.initialize_commits();
  report->upload_commits = plan.upload_commits();
}
