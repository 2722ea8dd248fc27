// The step that makes an import count, and the repair of one cut short.
//
// fast-import writes the commits and the notes commit to work refs of
// their own; then one git ref transaction moves the branch and
// refs/notes/tessel together, each from the commit it had when the import
// began (a concurrent change to either fails the transaction, and nothing
// moves), and deletes the work refs. When the branch is checked out, the
// import holds the index lock (git's own index.lock) from before
// fast-import starts until the index is in place, so no git command of the
// owner's can commit a half-updated index; the work tree and the index
// follow the branch after it has moved.
//
// Before the refs move, a journal in the common git directory
// (tessel/pending) names the branch, both refs' commits before and after,
// and the work tree. A run killed at any instant after that leaves it, and
// the next import into the repository finishes what it names: the ref that
// did not move yet, then the page files and the index (refused when the
// owner has changed one of those files since). A run killed before leaves
// the refs as they were, and at most its index lock, which the next import
// recognises by its content and takes away.
#pragma once

#include <string>

#include "mw_git/fast_writer.h"
#include "mw_git/import_target.h"
#include "platform/failure.h"

struct mw_store_t;

class import_transaction {
 public:
  // target is opened and outlives the transaction; common_dir is the
  // repository's common git directory, its import lock held.
  import_transaction(const import_target &target, std::string common_dir)
      : target_(target), common_dir_(std::move(common_dir)) {}
  ~import_transaction();
  import_transaction(const import_transaction &) = delete;
  import_transaction &operator=(const import_transaction &) = delete;

  // Finishes what an interrupted import left (see above). 0, or -1 with
  // what to do in *failure.
  int recover(mw_failure *failure);
  // The command engine commits revision by revision on the branch itself,
  // and notes nothing: a run cut short leaves commits that a second run
  // would make again. It is marked while it runs, from the branch's commit
  // head ("" for none); the next import refuses to start after a cut-short
  // one that committed anything, and says how to undo it. 0 or -1.
  int mark_commands_import(const std::string &head, mw_failure *failure);
  void unmark_commands_import();
  // Takes the index lock when the work tree follows the branch: refused,
  // naming the lock file, when another git process holds it. 0 or -1.
  int lock_index(mw_failure *failure);
  // Moves the branch from old_head to the commit of staged_branch, and
  // refs/notes/tessel from old_notes to the commit of staged_notes (when
  // that ref exists), deleting both staged refs; then brings the work tree
  // and the index to files (texts read from store). "" for a ref that did
  // not exist. 0 or -1.
  int commit(const std::string &old_head, const std::string &staged_branch,
             const std::string &old_notes, const std::string &staged_notes, const mw_store_t *store,
             const head_files &files, mw_failure *failure);

 private:
  int unlock_index();
  int recover_commands_import(mw_failure *failure);
  int install_index(const mw_store_t *store, const head_files &files, mw_failure *failure);

  const import_target &target_;
  std::string common_dir_;
  std::string git_dir_;  // the work tree's own, when it follows the branch
  std::string index_lock_;
  bool index_locked_ = false;
};

// What an import cut short left in the repository at root, looked at
// without changing anything: -1 with what to do when the next import would
// refuse to start (a command-engine import cut short after it committed);
// otherwise 0, *pending set when the next import must first finish one
// whose refs moved (its journal). 0 for a root that is no repository.
int look_up_unfinished_import(const char *root, bool *pending, mw_failure *failure);
