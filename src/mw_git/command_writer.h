// Records a planned history with git's own commands: per commit, the page
// file is written, staged with git add, and committed with git commit.
#pragma once

#include <cstddef>

#include "mw_git/commit_writer.h"
#include "mw_git/import_target.h"

class command_writer final : public commit_writer {
 public:
  // target is prepared and outlives the writer; err receives a failure.
  command_writer(const import_target &target, char *err, size_t err_size)
      : target_(target), err_(err), err_size_(err_size) {}
  ~command_writer() override;

  int begin(history_plan &plan) override;
  int write(const planned_commit &commit) override;
  int finish() override;

 private:
  const import_target &target_;
  char *err_;
  size_t err_size_;
  const mw_store_t *store_ = nullptr;
};
