#include "mw_plan/export_settings.h"

#include "mw_store/store.h"

plan_settings planning_of(const mw_export_settings &settings) {
  plan_settings planning;
  planning.hide_deleted = settings.hide_deleted;
  planning.extension = settings.extension;
  planning.authors = settings.authors;
  planning.namespaces = settings.namespaces;
  planning.layout = settings.layout;
  return planning;
}

void report_plan(const history_plan &plan, mw_export_report *report) {
  report->renamed = plan.renamed_pages();
  report->case_collisions = plan.case_collisions();
  report->hidden_revisions = plan.hidden_revisions();
  report->missing_texts = plan.missing_texts();
  report->pages = plan.store().pages.size() - plan.pages_left_out();
  report->revisions = plan.revision_commits();
  report->pages_left_out = plan.pages_left_out();
  report->revisions_left_out = plan.revisions_left_out();
  report->revisions_held = plan.revisions_held();
  report->hidden_since = plan.hidden_since();
  report->moved = plan.moved_pages();
  report->removed = plan.removed_pages();
  report->commits = plan.commits();
}
