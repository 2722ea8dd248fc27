// Records a planned history through one git fast-import: the whole stream
// first, the branch moved by fast-import only once it has taken all of it,
// then, when the branch is the checked-out one, the work tree and the index
// brought to the new head for the page files the import wrote. A bare
// repository or another branch has neither touched.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_git/commit_writer.h"
#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/import_target.h"

// fast-import deltifies each tree only against its previous version and
// stores one whole every --depth versions; with its default of 50, the
// whole copies of a large directory's tree make most of the pack. Longer
// chains cost little to read, and a later git gc shortens them.
inline constexpr char kFastImportDepth[] = "--depth=1000";

struct fast_writer_options {
  // The record the notes' tree gets (see stream_target); path "" for none.
  std::string record_path;
  std::string record;
  // The holdings kept for the next import (see stream_target).
  std::string holdings_path;
  std::shared_ptr<const branch_holdings> holdings_base;
  // Checkpoints every checkpoint_every commits or minute, and an import
  // interrupted before continues from its last one (resume_state).
  bool resumable = false;
  size_t checkpoint_every = 5000;
  // Receives the number of commits an interrupted import had made.
  uint64_t *commits_resumed = nullptr;
};

class fast_writer final : public commit_writer {
 public:
  // target is prepared and outlives the writer; err receives a failure.
  fast_writer(const import_target &target, char *err, size_t err_size,
              fast_writer_options options = {})
      : target_(target), err_(err), err_size_(err_size), options_(std::move(options)) {}
  ~fast_writer() override;

  int begin(history_plan &plan) override;
  int write(const planned_commit &commit) override;
  int finish() override;

 private:
  int stream_failed();
  int check_out_page_files();
  int write_moved_files(std::string *paths);
  void remove_partial_packs();
  int choose_notes_fanout(const history_plan &plan, stream_target *where);
  int prepare_checkpoints(history_plan &plan, const stream_target &where,
                          stream_checkpoints *checkpoints, std::vector<std::string> *args);

  const import_target &target_;
  char *err_;
  size_t err_size_;
  fast_writer_options options_;
  mw_store_t *store_ = nullptr;
  // The repository's pack directory and the temporary packs in it before
  // fast-import started: one that dies leaves its partial pack behind.
  std::string pack_dir_;
  std::vector<std::string> packs_before_;
  bool finished_ = false;
  unique_fd progress_;  // fast-import's standard output, when resumable
  git_stream_process fast_import_;
  std::unique_ptr<fast_import_stream> stream_;
  // Each page file's content at the new head: the revision whose text it
  // holds, or null for an empty file.
  std::unordered_map<std::string, const mw_revision_t *> final_texts_;
  // Page files the import moved in from the branch head (path -> blob) or
  // removed.
  std::unordered_map<std::string, std::string> final_blobs_;
  std::unordered_set<std::string> final_removals_;
};
