// Records a planned history with git's own commands: per commit, the page
// file is written (and, on a continued branch, the files of renamed and
// deleted pages moved or removed), staged with git add, and committed with
// git commit.
#pragma once

#include "mw_git/commit_writer.h"
#include "mw_git/import_target.h"
#include "mw_git/lfs_objects.h"
#include "platform/failure.h"

class command_writer final : public commit_writer {
 public:
  // target is prepared and outlives the writer; *failure receives a
  // failure.
  command_writer(const import_target &target, mw_failure *failure)
      : target_(target), failure_(failure), lfs_(target.root) {}
  ~command_writer() override;

  int begin(history_plan &plan) override;
  int write(const planned_commit &commit) override;
  int finish() override;

 private:
  int apply_changes(const planned_commit &commit);

  const import_target &target_;
  mw_failure *failure_;
  const mw_store_t *store_ = nullptr;
  lfs_objects lfs_;
};
