// Records a planned history through one git fast-import: the whole stream,
// the branch moved by fast-import only once it has taken all of it. What the
// page files are at the new head is kept for the repository to bring its
// work tree and index there (mw_repo/work_tree_sync.h).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_git/commit_writer.h"
#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/import_target.h"
#include "mw_git/lfs_objects.h"
#include "platform/failure.h"

// fast-import deltifies each tree only against its previous version and
// stores one whole every --depth versions; with its default of 50, the
// whole copies of a large directory's tree make most of the pack. Longer
// chains cost little to read, and a later git gc shortens them.
inline constexpr char kFastImportDepth[] = "--depth=1000";

// The names of the temporary files git writes packs into, in a pack
// directory, sorted.
std::vector<std::string> temporary_packs(const std::string &pack_dir);

// What lets a later run continue an interrupted import: the repository
// keeps fast-import's marks and checkpoint refs (mw_repo/resume_checkpoints.h).
class checkpoint_keeper {
 public:
  virtual ~checkpoint_keeper() = default;
  // Called before fast-import starts, with where the stream goes (its
  // parents resolved) and the repository's pack directory: fills
  // checkpoints, adds fast-import's marks options to args and opens
  // *progress for fast-import's standard output. 0, or -1 with *failure.
  virtual int prepare(const history_plan &plan, const stream_target &where,
                      const std::string &pack_dir, stream_checkpoints *checkpoints,
                      std::vector<std::string> *args, unique_fd *progress, mw_failure *failure) = 0;
};

struct fast_writer_options {
  // The record the notes' tree gets (see stream_target); path "" for none.
  std::string record_path;
  std::string record;
  // The authors mapping kept beside it (see stream_target).
  std::string authors_path;
  std::string authors;
  // The holdings kept for the next import (see stream_target).
  std::string holdings_path;
  std::shared_ptr<const branch_holdings> holdings_base;
  // Checkpoints for an import a later run may continue; null for none.
  checkpoint_keeper *checkpoints = nullptr;
  // The commits already made for the plan (see stream_target): only their
  // notes are written, straight to refs/notes/tessel.
  std::vector<std::string> made_commits;
};

// The page files at the head a fast writer made, as far as its commits
// changed them.
struct head_files {
  // The revision whose text a file holds, or null for an empty file.
  std::unordered_map<std::string, const mw_revision_t *> texts;
  // Files moved in from the branch's earlier head (path -> blob id).
  std::unordered_map<std::string, std::string> blobs;
  // Uploaded files, by where their bytes are read from (the plan's).
  std::unordered_map<std::string, const upload_bytes *> uploads;
  // Files whose bytes the writer made: Git LFS pointers, .gitattributes.
  std::unordered_map<std::string, std::string> contents;
  std::unordered_set<std::string> removals;
};

class fast_writer final : public commit_writer {
 public:
  // target is prepared and outlives the writer; *failure receives a
  // failure.
  fast_writer(const import_target &target, mw_failure *failure, fast_writer_options options = {})
      : target_(target), failure_(failure), options_(std::move(options)), lfs_(target.root) {}
  ~fast_writer() override;

  int begin(history_plan &plan) override;
  int write(const planned_commit &commit) override;
  int finish() override;

  // What the page files are at the new head; kept only when the branch is
  // the checked-out one.
  const head_files &final_files() const { return final_; }
  // The commits the branch and refs/notes/tessel had when the writer
  // began ("" for none): the stream continues them.
  const std::string &branch_parent() const { return parent_; }
  const std::string &notes_parent() const { return notes_parent_; }

 private:
  int stream_failed();
  void remove_partial_packs();
  int choose_notes_fanout(const history_plan &plan, stream_target *where);
  void follow_in_head(const planned_commit &commit, const std::string &pointer);

  const import_target &target_;
  mw_failure *failure_;
  fast_writer_options options_;
  // The repository's pack directory and the temporary packs in it before
  // fast-import started: one that dies leaves its partial pack behind.
  std::string pack_dir_;
  std::vector<std::string> packs_before_;
  bool finished_ = false;
  unique_fd progress_;  // fast-import's standard output, when resumable
  git_stream_process fast_import_;
  std::unique_ptr<fast_import_stream> stream_;
  head_files final_;
  lfs_objects lfs_;
  // The pointer of the commit being written, when its upload goes through
  // Git LFS; whether the commits are another writer's, objects stored.
  std::string pointer_;
  bool commits_made_ = false;
  std::string parent_, notes_parent_;
};
