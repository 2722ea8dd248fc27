/*
 * Drives the git export. export_history opens and locks the target, recovers any unfinished
 * transaction, plans the history and writes it with one of two engines. The command engine commits
 * straight onto the branch and then notes those commits through a fast writer. The fast engine
 * writes through fast-import to checkpoint refs, and the transaction then moves the branch and
 * notes together. The two C-style entry points check their arguments and turn failures and
 * std::bad_alloc into messages.
 */
#include "mw_import/git_export.h"

#include "mw_import/import_preparation.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "mw_git/command_writer.h"
#include "mw_git/commit_writer.h"
#include "mw_git/fast_import_stream.h"
#include "mw_git/fast_writer.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_git/identity_publisher.h"
#include "mw_plan/history_plan.h"
#include "mw_repo/continuation.h"
#include "mw_repo/import_lock.h"
#include "mw_repo/import_transaction.h"
#include "mw_repo/resume_checkpoints.h"
#include "mw_repo/resume_state.h"
#include "mw_repo/target_opening.h"
#include "mw_repo/up_to_date_notes.h"
#include "mw_store/store.h"
#include "platform/platform.h"

namespace {

// Notes the commits the command engine made on target's branch since head,
// as the fast engine notes its own: one notes commit, with the record and
// the holdings, so that either engine can continue the branch.
int note_made_commits(const mw_store_t &store, plan_settings planning, const import_target &target,
                      const std::string &head, const continuation &continued, mw_failure *failure) {
  // Lists the first-parent commits after head, oldest first; an empty head lists the whole branch.
  git_invocation what;
  std::string out;
  what.args = git_args_in(
      target.root, {"rev-list", "--first-parent", "--reverse",
                    head.empty() ? target.branch_ref : head + ".." + target.branch_ref, "--"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  fast_writer_options options;
  // Splits the output into lines, skipping empty ones, and takes a last line that has no newline.
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    if (end > at) options.made_commits.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  // The plan is built again from the settings copied before the commands ran, so its commits line
  // up with the ones just made.
  history_plan plan(store, std::move(planning));
  // Each planned commit must match exactly one new commit, so a different count means the branch
  // moved during the import.
  if (options.made_commits.size() != plan.commits()) {
    *failure = failure_printf("%s changed while the import ran: it has %zu new commits of %zu",
                              target.branch_ref.c_str(), options.made_commits.size(),
                              static_cast<size_t>(plan.commits()));
    return -1;
  }
  options.record_path = continued.record_path;
  options.record = continued.record;
  options.authors_path = continued.authors_path;
  options.authors = continued.authors;
  options.holdings_path = continued.holdings_path;
  options.holdings_base = continued.holdings_base;
  // The history is written again through a fast writer that carries the made commit ids and the
  // continuation's record, authors and holdings.
  fast_writer notes(target, failure, std::move(options));
  return write_history(plan, notes, nullptr, failure);
}

}  // namespace

int export_history(const mw_store_t &store, const char *root, const mw_export_settings &settings,
                   const import_observer &watch, mw_export_report *report, mw_failure *failure) {
  prepared_import prepared;
  if (open_prepared_target(root, settings, preparing::to_write, &prepared, failure) != 0) return -1;
  import_target &target = prepared.target;
  import_lock lock;
  // The lock is taken before the transaction recovers or anything is planned.
  if (lock.acquire(root, target.branch_ref, failure) != 0) return -1;
  import_transaction transaction(target, lock.common_dir());
  if (transaction.recover(failure) != 0) return -1;
  if (plan_prepared_import(store, settings, preparing::to_write, watch, report, &prepared,
                           failure) != 0)
    return -1;
  // A run killed after fast-import had finished may have left them.
  if (prepared.up_to_date) {
    // Up to date: only the notes are kept, when continuing the branch, and the checkpoints are
    // discarded.
    if (settings.continues_branch &&
        keep_up_to_date_notes(root, target.branch_ref, prepared.continued, *prepared.plan,
                              failure) != 0)
      return -1;
    return discard_checkpoints(root, target.branch_ref, failure);
  }
  const continuation &continued = prepared.continued;
  history_plan &plan = *prepared.plan;
  // The command engine's commits are noted afterwards, from the same plan.
  plan_settings noting;
  // Copied before writing because note_made_commits takes these settings by move afterwards; only
  // the command engine needs them.
  if (settings.engine == mw_engine::commands) noting = plan.settings();
  if (watch.on_planned != nullptr)
    watch.on_planned(watch.context, plan.revision_commits(), plan.pages_committed());
  if (settings.engine == mw_engine::commands) {
    std::string head;
    // head is resolved before the transaction is marked, so note_made_commits lists only the
    // commits this run makes.
    if (git_resolve_ref(root, target.branch_ref, &head, failure) != 0 ||
        transaction.mark_commands_import(head, failure) != 0)
      return -1;
    command_writer writer(target, failure);
    identity_publisher published(writer, failure);
    if (write_history(plan, published, &watch, failure) != 0 ||
        note_made_commits(store, std::move(noting), target, head, continued, failure) != 0)
      return -1;
    // The mark is cleared only after both writes succeed; any early return above leaves it in
    // place.
    transaction.unmark_commands_import();
    return 0;
  }
  // From here on only the fast engine runs.
  if (transaction.lock_index(failure) != 0) return -1;
  fast_writer_options options;
  // report may be null, in which case the resumed commits are not counted anywhere.
  resume_checkpoints checkpoints(root, settings.checkpoint_every,
                                 report != nullptr ? &report->commits_resumed : nullptr);
  // fast-import writes to refs of its own: the branch and the notes move
  // only in the transaction.
  options.checkpoints = &checkpoints;
  if (settings.continues_branch) {
    options.record_path = continued.record_path;
    options.record = continued.record;
    options.authors_path = continued.authors_path;
    options.authors = continued.authors;
    options.holdings_path = continued.holdings_path;
    options.holdings_base = continued.holdings_base;
  }
  fast_writer writer(target, failure, std::move(options));
  identity_publisher published(writer, failure);
  // The identity publisher sits between the plan and the fast writer only when
  // settings.publishes_identity asks for it.
  commit_writer &recorder =
      settings.publishes_identity ? static_cast<commit_writer &>(published) : writer;
  if (write_history(plan, recorder, &watch, failure) != 0) return -1;
  // The branch and the notes move in one transaction, from the parents the fast writer reached and
  // the checkpoint refs.
  if (transaction.commit(writer.branch_parent(), checkpoint_ref(target.branch_ref),
                         writer.notes_parent(), checkpoint_notes_ref(target.branch_ref), &store,
                         writer.final_files(), failure) != 0)
    return -1;
  return discard_checkpoints(root, target.branch_ref, failure);
}

int mw_git_export(const mw_store_t *store, const char *wiki_root_dir, mw_progress_fn progress,
                  char *err, size_t err_size, const mw_export_settings &settings,
                  mw_export_report *report) {
  if (store == nullptr || wiki_root_dir == nullptr) {
    write_message(err, err_size, "Invalid parameters to mw_git_export");
    return -1;
  }
  // An empty root is the current directory, for the files as for git.
  const char *root = wiki_root_dir[0] != '\0' ? wiki_root_dir : ".";
  // Allocation failures anywhere in the export end up here as a message instead of escaping the
  // C-style interface.
  try {
    mw_failure failure;
    if (export_history(*store, root, settings, progress_observer(&progress), report, &failure) == 0)
      return 0;
    write_message(err, err_size, "%s", failure.library_message().c_str());
    return -1;
  } catch (const std::bad_alloc &) {
    write_message(err, err_size, "Out of memory during the git export");
    return -1;
  }
}

// Writes the planned history as a fast-import stream to out_fd, with no repository involved and
// only the layout taken from the caller.
int mw_git_write_stream(const mw_store_t *store, const char *branch_ref, int out_fd,
                        mw_failure *failure, page_layout layout) {
  if (store == nullptr || branch_ref == nullptr) {
    *failure = failure_of_message("Invalid parameters to mw_git_write_stream");
    return -1;
  }
  if (refuse_unavailable_layout(layout, failure) != 0) return -1;
  try {
    plan_settings planning;
    planning.layout = layout;
    history_plan plan(*store, planning);
    stream_target target;
    target.branch_ref = branch_ref;
    fast_import_stream stream(
        std::move(target),
        [out_fd](std::string_view bytes) { return write_all(out_fd, bytes.data(), bytes.size()); },
        failure);
    return write_history(plan, stream, nullptr, failure);
  } catch (const std::bad_alloc &) {
    *failure = failure_of_message("Out of memory writing the fast-import stream");
    return -1;
  }
}
