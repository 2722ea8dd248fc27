#include "mw_git/commit_writer.h"

int write_history(history_plan &plan, commit_writer &writer, mw_progress_fn progress) {
  if (writer.begin(plan) != 0) return -1;
  planned_commit commit;
  while (plan.next(commit)) {
    if (writer.write(commit) != 0) return -1;
    if (progress != nullptr) progress(commit.pages_done, commit.revisions_done, commit.title);
  }
  return writer.finish();
}
