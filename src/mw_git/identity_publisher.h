// A host of the library learns the identity of the last revision an import
// recorded from its own environment: GIT_AUTHOR_NAME, GIT_AUTHOR_EMAIL,
// GIT_AUTHOR_DATE, GIT_COMMITTER_NAME and GIT_COMMITTER_DATE, set as each
// revision's commit is taken. git itself is told each commit's identity
// directly and never reads them from here.
#pragma once

#include "mw_git/commit_writer.h"
#include "platform/failure.h"

// Passes every commit on to the writer it wraps and, once that writer has
// taken a revision's commit, sets the five variables to its identity.
class identity_publisher final : public commit_writer {
 public:
  // writer outlives this; *failure receives "Cannot set NAME in the
  // environment".
  identity_publisher(commit_writer &writer, mw_failure *failure)
      : writer_(writer), failure_(failure) {}

  int begin(history_plan &plan) override;
  int write(const planned_commit &commit) override;
  int finish() override { return writer_.finish(); }

 private:
  commit_writer &writer_;
  mw_failure *failure_;
  const mw_store_t *store_ = nullptr;
};
