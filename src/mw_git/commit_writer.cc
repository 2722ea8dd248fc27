/*
 * Drives a commit_writer through a plan: begin, one write per planned commit, then finish. It
 * checks for a cancel request before begin, before each commit and before finish.
 */
#include "mw_git/commit_writer.h"

#include "platform/cancel.h"

namespace {

int interrupted(mw_failure *failure) {
  *failure = failure_of_message(kInterruptedMessage);
  return -1;
}

}  // namespace

int write_history(history_plan &plan, commit_writer &writer, const import_observer *watch,
                  mw_failure *failure) {
  if (ov_cancel_signal() != 0) return interrupted(failure);
  if (writer.begin(plan) != 0) return -1;
  planned_commit commit;
  while (plan.next(commit)) {
    if (ov_cancel_signal() != 0) return interrupted(failure);
    if (writer.write(commit) != 0) return -1;
    if (watch != nullptr && watch->on_commit != nullptr)
      watch->on_commit(watch->context, commit.pages_done, commit.revisions_done, commit.title);
  }
  if (ov_cancel_signal() != 0) return interrupted(failure);
  return writer.finish();
}
