// A commit writer that keeps every planned commit it is given and writes
// nothing, so that a test can look at what a plan would commit.
#pragma once

#include <vector>

#include "mw_git/commit_writer.h"
#include "mw_plan/history_plan.h"

class recording_writer final : public commit_writer {
 public:
  int begin(history_plan &) override { return 0; }
  int write(const planned_commit &c) override {
    commits.push_back(c);
    return 0;
  }
  int finish() override { return 0; }
  std::vector<planned_commit> commits;
};
