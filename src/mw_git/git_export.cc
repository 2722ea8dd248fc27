/*
 * Exposes two entry points that turn a store's history into git. mw_git_export plans the history,
 * copies the plan's findings into the report, prepares the target and passes the plan to the
 * commit writer the engine setting picks. mw_git_write_stream plans the store and writes a
 * fast-import stream to a file descriptor. Both check their arguments first and turn
 * std::bad_alloc into -1 with a message in err.
 */
#include "mw_git/git_export.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "mw_git/command_writer.h"
#include "mw_git/commit_writer.h"
#include "mw_git/fast_import_stream.h"
#include "mw_git/fast_writer.h"
#include "mw_git/history_plan.h"
#include "mw_git/import_target.h"
#include "platform/platform.h"

namespace {

int export_history(mw_store_t &store, const char *root, mw_progress_fn progress,
                   const mw_export_settings &settings, mw_export_report *report, char *err,
                   size_t err_size) {
  plan_settings planning;
  planning.hide_deleted = settings.hide_deleted;
  history_plan plan(store, planning);
  // The report is filled before the target is prepared, so the caller has the plan's findings even
  // when a later step fails.
  if (report != nullptr) {
    report->renamed = plan.renamed_pages();
    report->case_collisions = plan.case_collisions();
    report->hidden_revisions = plan.hidden_revisions();
  }
  import_target target;
  // A failed preparation returns before any writer exists, so no commit is attempted.
  if (prepare_import_target(root, plan, &target, err, err_size) != 0) return -1;
  std::unique_ptr<commit_writer> writer;
  // Only mw_engine::fast selects fast_writer; any other value uses command_writer. Both writers
  // share the same target and err buffer.
  if (settings.engine == mw_engine::fast)
    writer = std::make_unique<fast_writer>(target, err, err_size);
  else
    writer = std::make_unique<command_writer>(target, err, err_size);
  // The plan decides every commit; the writer only records what it is given.
  return write_history(plan, *writer, progress, err, err_size);
}

}  // namespace

int mw_git_export(mw_store_t *store, const char *wiki_root_dir, mw_progress_fn progress,
                  char *err, size_t err_size, const mw_export_settings &settings,
                  mw_export_report *report) {
  if (store == nullptr || wiki_root_dir == nullptr) {
    write_message(err, err_size, "Invalid parameters to mw_git_export");
    return -1;
  }
  // An empty root is the current directory, for the files as for git.
  const char *root = wiki_root_dir[0] != '\0' ? wiki_root_dir : ".";
  // Only std::bad_alloc is caught here.
  try {
    return export_history(*store, root, progress, settings, report, err, err_size);
  } catch (const std::bad_alloc &) {
    write_message(err, err_size, "Out of memory during the git export");
    return -1;
  }
}

int mw_git_write_stream(mw_store_t *store, const char *branch_ref, int out_fd, char *err,
                        size_t err_size) {
  if (store == nullptr || branch_ref == nullptr) {
    write_message(err, err_size, "Invalid parameters to mw_git_write_stream");
    return -1;
  }
  try {
    history_plan plan(*store);
    stream_target target;
    target.branch_ref = branch_ref;
    // The lambda captures out_fd by value and sends each chunk of bytes to write_all, whose result
    // it returns to the stream.
    fast_import_stream stream(
        std::move(target),
        [out_fd](std::string_view bytes) { return write_all(out_fd, bytes.data(), bytes.size()); },
        err, err_size);
    // A null progress means no callback is made for the stream.
    return write_history(plan, stream, nullptr, err, err_size);
  } catch (const std::bad_alloc &) {
    write_message(err, err_size, "Out of memory writing the fast-import stream");
    return -1;
  }
}
