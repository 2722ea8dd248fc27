#include "mw_git/commit_writer.h"

#include "platform/cancel.h"
#include "platform/platform.h"

namespace {

int interrupted(char *err, size_t err_size) {
  write_message(err, err_size, "%s", kInterruptedMessage);
  return -1;
}

}  // namespace

int write_history(history_plan &plan, commit_writer &writer, const import_observer *watch,
                  char *err, size_t err_size) {
  if (ov_cancel_signal() != 0) return interrupted(err, err_size);
  if (writer.begin(plan) != 0) return -1;
  planned_commit commit;
  while (plan.next(commit)) {
    if (ov_cancel_signal() != 0) return interrupted(err, err_size);
    if (writer.write(commit) != 0) return -1;
    if (watch != nullptr && watch->on_commit != nullptr)
      watch->on_commit(watch->context, commit.pages_done, commit.revisions_done, commit.title);
  }
  if (ov_cancel_signal() != 0) return interrupted(err, err_size);
  return writer.finish();
}
