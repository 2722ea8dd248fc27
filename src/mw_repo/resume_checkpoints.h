// The checkpoints of a resumable fast-import kept in the repository: refs of
// their own and fast-import's marks inside the git directory (resume_state),
// so that a run of the same import after an interruption continues from the
// last one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mw_git/fast_writer.h"
#include "platform/failure.h"

class resume_checkpoints final : public checkpoint_keeper {
 public:
  // root: the repository, opened. A checkpoint every every_commits commits
  // (0: 5000) or minute. commits_resumed, when non-null, receives the
  // number of commits an interrupted run had made.
  resume_checkpoints(const char *root, size_t every_commits, uint64_t *commits_resumed)
      : root_(root), every_(every_commits), commits_resumed_(commits_resumed) {}

  int prepare(const history_plan &plan, const stream_target &where, const std::string &pack_dir,
              stream_checkpoints *checkpoints, std::vector<std::string> *args, unique_fd *progress,
              mw_failure *failure) override;

 private:
  const char *root_;
  size_t every_;
  uint64_t *commits_resumed_;
};
