#include "mw_git/fast_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "mw_git/git_steps.h"
#include "mw_git/notes_fanout.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/lfs_attributes.h"
#include "mw_store/store.h"

namespace {

// Where fast-import's own message, when it stopped reading, has always been
// cut; it reads the same still.
constexpr size_t kOwnMessageLimit = 1023;

}  // namespace

std::vector<std::string> temporary_packs(const std::string &dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("tmp_pack_", 0) == 0 || name.rfind("tmp_idx_", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An import that did not finish kills fast-import (the stream process goes
// after this body) and takes away the partial pack it was writing.
fast_writer::~fast_writer() {
  fast_import_.kill_and_wait();
  if (finished_) return;
  try {
    remove_partial_packs();
  } catch (const std::bad_alloc &) {
    // Left for git gc, which removes stale temporary packs.
  }
}

void fast_writer::remove_partial_packs() {
  if (pack_dir_.empty()) return;
  std::error_code ec;
  for (const std::string &name : temporary_packs(pack_dir_))
    if (!std::binary_search(packs_before_.begin(), packs_before_.end(), name))
      std::filesystem::remove(pack_dir_ + "/" + name, ec);
}

int fast_writer::begin(history_plan &plan) {
  const char *root = target_.root;
  stream_target where;
  where.branch_ref = target_.branch_ref;
  where.record_path = options_.record_path;
  where.made_commits = std::move(options_.made_commits);
  commits_made_ = !where.made_commits.empty();
  where.lfs_pointer = [this](const planned_commit &, std::string *pointer) {
    *pointer = pointer_;
    return 0;
  };
  where.record = options_.record;
  where.authors_path = options_.authors_path;
  where.authors = options_.authors;
  where.holdings_path = options_.holdings_path;
  where.holdings_base = options_.holdings_base;
  if (git_resolve_ref(root, where.branch_ref, &where.parent, failure_) != 0 ||
      git_resolve_ref(root, kNotesRef, &where.notes_parent, failure_) != 0)
    return -1;
  parent_ = where.parent;
  notes_parent_ = where.notes_parent;
  // fast-import names a committer in the reflogs it writes; it must not
  // depend on the user's configuration having one.
  const std::vector<std::string> env = {
      std::string("GIT_COMMITTER_NAME=") + kImporterName,
      std::string("GIT_COMMITTER_EMAIL=") + kImporterEmail,
  };
  git_invocation where_packs;
  where_packs.args = git_args_in(root, {"rev-parse", "--git-path", "objects/pack"});
  where_packs.output = &pack_dir_;
  if (run_git(where_packs, failure_) != 0) return -1;
  while (!pack_dir_.empty() && pack_dir_.back() == '\n') pack_dir_.pop_back();
  if (!pack_dir_.empty() && pack_dir_.front() != '/')
    pack_dir_ = std::string(root) + "/" + pack_dir_;
  packs_before_ = temporary_packs(pack_dir_);
  if (choose_notes_fanout(plan, &where) != 0) return -1;
  std::vector<std::string> args = {"fast-import", "--quiet", kFastImportDepth};
  stream_checkpoints checkpoints;
  if (options_.checkpoints != nullptr &&
      options_.checkpoints->prepare(plan, where, pack_dir_, &checkpoints, &args, &progress_,
                                    failure_) != 0)
    return -1;
  const bool replies = !where.holdings_path.empty() || where.notes_fanout >= 0;
  if (replies) {
    args.push_back("--cat-blob-fd=3");
    where.read_reply = [this](std::string *line) { return fast_import_.read_reply(line); };
  }
  if (fast_import_.start(git_args_in(root, std::move(args)), env, failure_, progress_.get(),
                         replies) != 0)
    return -1;
  stream_ = std::make_unique<fast_import_stream>(
      std::move(where), [this](std::string_view bytes) { return fast_import_.write(bytes); },
      failure_, std::move(checkpoints));
  return stream_->begin(plan) != 0 ? stream_failed() : 0;
}

// Notes added to a notes tree with directories go in at their paths,
// unless they make it pass to another fanout, which fast-import's note
// command then applies to every note; the tree comes out the same either
// way. The tree is counted whole: it may hold other branches' notes, and
// notes of commits no branch has any more.
int fast_writer::choose_notes_fanout(const history_plan &plan, stream_target *where) {
  const uint64_t added = plan.timeline_commits() + plan.initialize_commits();
  if (where->notes_parent.empty() || added == 0) return 0;
  uint64_t notes = 0;
  if (count_notes(target_.root, where->notes_parent, &notes, failure_) != 0) return -1;
  const int wanted = notes_fanout_for(notes + added);
  if (wanted != 0 && notes_fanout_for(notes) == wanted) where->notes_fanout = wanted;
  return 0;
}

// When fast-import stopped reading, its own message says why.
int fast_writer::stream_failed() {
  if (stream_ != nullptr && stream_->fast_import_failed()) {
    mw_failure own;
    if (fast_import_.finish(&own) != 0) {
      if (own.reason.size() > kOwnMessageLimit) own.reason.resize(kOwnMessageLimit);
      *failure_ = std::move(own);
    }
  }
  return -1;
}

void fast_writer::follow_in_head(const planned_commit &commit, const std::string &pointer) {
  const auto written = [this](const std::string &path) {
    final_.blobs.erase(path);
    final_.removals.erase(path);
    final_.texts.erase(path);
    final_.uploads.erase(path);
    final_.contents.erase(path);
  };
  for (const file_change &change : commit.changes) {
    written(change.path);
    if (change.blob.empty())
      final_.removals.insert(change.path);
    else
      final_.blobs[change.path] = change.blob;
  }
  if (!commit.attributes.empty()) {
    written(kAttributesPath);
    final_.contents[kAttributesPath] = commit.attributes;
  }
  if (!commit.writes_file) return;
  written(commit.path);
  if (commit.upload_source != nullptr && commit.lfs_pointer)
    final_.contents[commit.path] = pointer;
  else if (commit.upload_source != nullptr)
    final_.uploads[commit.path] = commit.upload_source;
  else
    final_.texts[commit.path] = commit.text_from;
}

int fast_writer::write(const planned_commit &commit) {
  pointer_.clear();
  // A resumed stream's commits need their pointers too, for the work tree;
  // an object already stored is kept.
  if (commit.upload_source != nullptr && commit.lfs_pointer && !commits_made_ &&
      lfs_.store(*commit.upload_source, &pointer_, failure_) != 0)
    return -1;
  if (target_.checked_out) follow_in_head(commit, pointer_);
  return stream_->write(commit) != 0 ? stream_failed() : 0;
}

int fast_writer::finish() {
  if (stream_->finish() != 0) return stream_failed();
  if (fast_import_.finish(failure_) != 0) return -1;
  finished_ = true;
  return 0;
}
