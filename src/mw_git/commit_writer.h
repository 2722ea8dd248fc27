// What records a planned history: the command writer (git add and git
// commit per revision), the fast writer (one git fast-import stream), and in
// tests a writer that keeps the commits in memory.
#pragma once

#include "mw_plan/export_settings.h"
#include "mw_plan/history_plan.h"
#include "platform/failure.h"

class commit_writer {
 public:
  virtual ~commit_writer() = default;
  // Called once, before the first commit; the plan and its store stay as
  // they are until finish has returned, so a writer may look ahead. 0 or -1.
  virtual int begin(history_plan &plan) = 0;
  // Records one commit on top of the previous one. 0 or -1.
  virtual int write(const planned_commit &commit) = 0;
  // Called once after the last commit; only then is the history final.
  // 0 or -1.
  virtual int finish() = 0;
};

// Hands every commit of plan to writer, in order, and tells watch (when
// non-null) after each one it took. Stops at the first -1 and returns it;
// the writer has the failure. A request to cancel (platform/cancel.h) stops
// it before the next commit, with kInterruptedMessage in *failure.
// Allocation failure throws std::bad_alloc.
int write_history(history_plan &plan, commit_writer &writer, const import_observer *watch,
                  mw_failure *failure);
