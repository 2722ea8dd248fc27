#include "mw_repo/resume_checkpoints.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_repo/resume_state.h"
#include "mw_store/store.h"
#include "platform/platform.h"

// The checkpoints go to refs of their own, and their marks into the git
// directory; when an earlier run of this very import left some, the stream
// continues after them.
int resume_checkpoints::prepare(const history_plan &plan, const stream_target &where,
                                const std::string &pack_dir, stream_checkpoints *checkpoints,
                                std::vector<std::string> *args, unique_fd *progress,
                                mw_failure *failure) {
  const char *root = root_;
  std::string git_dir;
  if (git_directory(root, &git_dir, failure) != 0) return -1;
  const resume_state state(git_dir, where.branch_ref);
  const std::string fingerprint = import_fingerprint(plan, where);
  checkpoints->work_ref = checkpoint_ref(where.branch_ref);
  checkpoints->notes_work_ref = checkpoint_notes_ref(where.branch_ref);
  checkpoints->every_commits = every_ != 0 ? every_ : 5000;
  checkpoints->now_ms = [] { return ov_time_ms(); };
  remove_dead_fast_imports_packs(git_dir, pack_dir);
  if (state.belongs_to(fingerprint)) {
    remove_killed_writers_leftovers(git_dir, pack_dir, where.branch_ref);
    state.remove_stale_marks_lock();
    state.read_marks(&checkpoints->marks_held);
    const uint64_t first_commit_mark = plan.store().revisions.size() + 2;
    checkpoints->commits_done = std::min({commits_held(checkpoints->marks_held, first_commit_mark),
                                          state.confirmed_commits(), plan.commits()});
    // Its fast-import may have written out a checkpoint it never confirmed:
    // the stream goes on from the last confirmed one, which the ref need
    // not contain; and the notes are written anew.
    if (discard_work_refs(root, where.branch_ref, failure) != 0) return -1;
  } else {
    // Another import's leftovers: its refs would not take these commits.
    if (discard_checkpoints(root, where.branch_ref, failure) != 0) return -1;
    resume_state fresh(git_dir, where.branch_ref);
    if (const int rc = fresh.start(fingerprint); rc != 0) {
      *failure = failure_printf("Cannot write %s: %s", state.marks_path().c_str(), strerror(rc));
      return -1;
    }
  }
  record_fast_import_start(git_dir, pack_dir);
  if (commits_resumed_ != nullptr) *commits_resumed_ = checkpoints->commits_done;
  progress->reset(open(state.progress_path().c_str(),
                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!progress->valid()) {
    *failure =
        failure_printf("Cannot write %s: %s", state.progress_path().c_str(), strerror(errno));
    return -1;
  }
  if (!checkpoints->marks_held.empty()) args->push_back("--import-marks=" + state.marks_path());
  args->push_back("--export-marks=" + state.marks_path());
  return 0;
}
