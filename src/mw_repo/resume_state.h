// What an interrupted fast-import keeps for the same import to continue:
// a directory inside the git directory per branch, holding fast-import's
// marks (written at each checkpoint) and the fingerprint of the import they
// belong to. A run whose fingerprint differs starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.h"

class history_plan;
struct stream_target;

// The refs the checkpoints move instead of the branch and the notes:
// "refs/tessel/import/heads/main", "refs/tessel/import-notes/heads/main".
std::string checkpoint_ref(const std::string &branch_ref);
std::string checkpoint_notes_ref(const std::string &branch_ref);

// What makes two imports the same: where they start (the branch and notes
// commits), what they record with the notes, and the planned history (the
// revisions' ids, pages, dates, hidden fields, the pages' ids, namespaces
// and titles, the dump's size). Allocation failure throws std::bad_alloc.
std::string import_fingerprint(const history_plan &plan, const stream_target &where);

class resume_state {
 public:
  // git_dir: the absolute git directory.
  resume_state(const std::string &git_dir, const std::string &branch_ref);

  const std::string &marks_path() const { return marks_; }
  // Where fast-import's standard output goes: a line "progress
  // tessel-checkpoint N" once it has written out the checkpoint after the
  // N-th commit.
  const std::string &progress_path() const { return progress_; }

  // Whether the state left behind belongs to the import of fingerprint.
  bool belongs_to(const std::string &fingerprint) const;
  // Starts afresh for fingerprint: earlier marks go. 0 or an errno value.
  int start(const std::string &fingerprint);
  // A fast-import killed while it wrote out its marks leaves the lock file
  // beside them, and every later one would fail to write marks while it is
  // there. Called under the repository's import lock, when no fast-import
  // of this branch can be running.
  void remove_stale_marks_lock() const;
  // Reads the marks file: *held[mark] is true for every mark it has.
  // Missing or unreadable: none.
  void read_marks(std::vector<bool> *held) const;
  // Takes the state away once the import is complete.
  void remove() const;
  // The commits fast-import had written out at its last checkpoint. Only
  // those count: a fast-import that reads the end of its input in the
  // middle of a commit takes what it has as the whole commit, and its
  // marks, written out as it dies, include it.
  size_t confirmed_commits() const;

 private:
  std::string dir_;
  std::string marks_;
  std::string progress_;
  std::string fingerprint_;
};

// A killed import's fast-import leaves things in the repository: a crash
// report in the git directory when it read the end of its input (it names
// the checkpoint ref), and, when it was killed too, .keep files beside the
// packs of its checkpoints, which would stop a later fast-import writing
// the same pack. Takes those of the import into branch_ref away.
void remove_killed_writers_leftovers(const std::string &git_dir, const std::string &pack_dir,
                                     const std::string &branch_ref);

// A fast-import killed with the import leaves the pack it was writing as a
// temporary file, which git gc would keep for two weeks. Before it starts,
// the temporary packs already there are recorded; the next import (under
// the repository's import lock, so that fast-import is gone) removes those
// that came since. Both take the absolute git directory.
void record_fast_import_start(const std::string &git_dir, const std::string &pack_dir);
void remove_dead_fast_imports_packs(const std::string &git_dir, const std::string &pack_dir);
// Forgets the record once fast-import has finished.
void forget_fast_import_start(const std::string &git_dir);

// The commits of a continued stream already made: how many commit marks,
// from first_commit_mark on, follow each other without a gap.
size_t commits_held(const std::vector<bool> &held, uint64_t first_commit_mark);

// Takes away the checkpoints of imports into branch_ref of the repository
// at root: the state directory and the two checkpoint refs. 0, or -1 with
// git's message in *failure.
int discard_checkpoints(const char *root, const std::string &branch_ref, mw_failure *failure);
// Deletes the two checkpoint refs only.
int discard_work_refs(const char *root, const std::string &branch_ref, mw_failure *failure);
