#include "mw_git/fast_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "mw_git/git_identity.h"
#include "mw_git/git_steps.h"
#include "mw_git/nofollow_files.h"
#include "mw_git/notes_fanout.h"
#include "mw_git/resume_state.h"
#include "mw_store/store.h"
#include "platform/platform.h"

namespace {

// The names of fast-import's temporary files in a pack directory.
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

}  // namespace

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
  store_ = &plan.store();
  const char *root = target_.root;
  stream_target where;
  where.branch_ref = target_.branch_ref;
  where.record_path = options_.record_path;
  where.record = options_.record;
  where.holdings_path = options_.holdings_path;
  where.holdings_base = options_.holdings_base;
  if (git_resolve_ref(root, where.branch_ref, &where.parent, err_, err_size_) != 0 ||
      git_resolve_ref(root, kNotesRef, &where.notes_parent, err_, err_size_) != 0)
    return -1;
  // fast-import names a committer in the reflogs it writes; it must not
  // depend on the user's configuration having one.
  const std::vector<std::string> env = {
      std::string("GIT_COMMITTER_NAME=") + kImporterName,
      std::string("GIT_COMMITTER_EMAIL=") + kImporterEmail,
  };
  git_invocation where_packs;
  where_packs.args = git_args_in(root, {"rev-parse", "--git-path", "objects/pack"});
  where_packs.output = &pack_dir_;
  if (run_git(where_packs, err_, err_size_) != 0) return -1;
  while (!pack_dir_.empty() && pack_dir_.back() == '\n') pack_dir_.pop_back();
  if (!pack_dir_.empty() && pack_dir_.front() != '/')
    pack_dir_ = std::string(root) + "/" + pack_dir_;
  packs_before_ = temporary_packs(pack_dir_);
  if (choose_notes_fanout(plan, &where) != 0) return -1;
  std::vector<std::string> args = {"fast-import", "--quiet", kFastImportDepth};
  stream_checkpoints checkpoints;
  if (options_.resumable && prepare_checkpoints(plan, where, &checkpoints, &args) != 0) return -1;
  const bool replies = !where.holdings_path.empty() || where.notes_fanout >= 0;
  if (replies) {
    args.push_back("--cat-blob-fd=3");
    where.read_reply = [this](std::string *line) { return fast_import_.read_reply(line); };
  }
  if (fast_import_.start(git_args_in(root, std::move(args)), env, err_, err_size_, progress_.get(),
                         replies) != 0)
    return -1;
  stream_ = std::make_unique<fast_import_stream>(
      std::move(where), [this](std::string_view bytes) { return fast_import_.write(bytes); }, err_,
      err_size_, std::move(checkpoints));
  return stream_->begin(plan) != 0 ? stream_failed() : 0;
}

// Notes added to a notes tree with directories go in at their paths,
// unless they make it pass to another fanout, which fast-import's note
// command then applies to every note; the tree comes out the same either
// way. The tree is counted whole: it may hold other branches' notes, and
// notes of commits no branch has any more.
int fast_writer::choose_notes_fanout(const history_plan &plan, stream_target *where) {
  if (where->notes_parent.empty() || plan.revision_commits() == 0) return 0;
  uint64_t notes = 0;
  if (count_notes(target_.root, where->notes_parent, &notes, err_, err_size_) != 0) return -1;
  const int wanted = notes_fanout_for(notes + plan.revision_commits());
  if (wanted != 0 && notes_fanout_for(notes) == wanted) where->notes_fanout = wanted;
  return 0;
}

// The checkpoints go to refs of their own, and their marks into the git
// directory; when an earlier run of this very import left some, the stream
// continues after them.
int fast_writer::prepare_checkpoints(history_plan &plan, const stream_target &where,
                                     stream_checkpoints *checkpoints,
                                     std::vector<std::string> *args) {
  const char *root = target_.root;
  std::string git_dir;
  if (git_directory(root, &git_dir, err_, err_size_) != 0) return -1;
  const resume_state state(git_dir, where.branch_ref);
  const std::string fingerprint = import_fingerprint(plan, where);
  checkpoints->work_ref = checkpoint_ref(where.branch_ref);
  checkpoints->notes_work_ref = checkpoint_notes_ref(where.branch_ref);
  checkpoints->every_commits = options_.checkpoint_every != 0 ? options_.checkpoint_every : 5000;
  checkpoints->now_ms = [] { return ov_time_ms(); };
  if (state.belongs_to(fingerprint)) {
    remove_killed_writers_leftovers(git_dir, pack_dir_, where.branch_ref);
    state.read_marks(&checkpoints->marks_held);
    const uint64_t first_commit_mark = plan.store().revisions.size() + 2;
    checkpoints->commits_done = std::min({commits_held(checkpoints->marks_held, first_commit_mark),
                                          state.confirmed_commits(), plan.commits()});
    if (git_resolve_ref(root, checkpoints->notes_work_ref, &checkpoints->notes_work_parent, err_,
                        err_size_) != 0)
      return -1;
    // Its fast-import may have written out a checkpoint it never confirmed:
    // the stream goes on from the last confirmed one, which the ref need
    // not contain.
    if (run_git(git_args_in(root, {"update-ref", "-d", checkpoints->work_ref}), err_, err_size_) !=
        0)
      return -1;
  } else {
    // Another import's leftovers: its refs would not take these commits.
    if (discard_checkpoints(root, where.branch_ref, err_, err_size_) != 0) return -1;
    resume_state fresh(git_dir, where.branch_ref);
    if (const int rc = fresh.start(fingerprint); rc != 0) {
      write_message(err_, err_size_, "Cannot write %s: %s", state.marks_path().c_str(),
                    strerror(rc));
      return -1;
    }
  }
  if (options_.commits_resumed != nullptr) *options_.commits_resumed = checkpoints->commits_done;
  progress_.reset(open(state.progress_path().c_str(),
                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!progress_.valid()) {
    write_message(err_, err_size_, "Cannot write %s: %s", state.progress_path().c_str(),
                  strerror(errno));
    return -1;
  }
  if (!checkpoints->marks_held.empty()) args->push_back("--import-marks=" + state.marks_path());
  args->push_back("--export-marks=" + state.marks_path());
  return 0;
}

// When fast-import stopped reading, its own message says why.
int fast_writer::stream_failed() {
  if (stream_ != nullptr && stream_->sink_error() != 0) {
    char own[1024];
    if (fast_import_.finish(own, sizeof own) != 0) write_message(err_, err_size_, "%s", own);
  }
  return -1;
}

int fast_writer::write(const planned_commit &commit) {
  if (target_.checked_out) {
    for (const file_change &change : commit.changes) {
      final_texts_.erase(change.path);
      if (change.blob.empty()) {
        final_blobs_.erase(change.path);
        final_removals_.insert(change.path);
      } else {
        final_removals_.erase(change.path);
        final_blobs_[change.path] = change.blob;
      }
    }
    if (commit.writes_file) {
      final_blobs_.erase(commit.path);
      final_removals_.erase(commit.path);
      final_texts_[commit.path] = commit.text_from;
    }
  }
  return stream_->write(commit) != 0 ? stream_failed() : 0;
}

int fast_writer::finish() {
  if (stream_->finish() != 0) return stream_failed();
  if (fast_import_.finish(err_, err_size_) != 0) return -1;
  finished_ = true;
  if (options_.resumable &&
      discard_checkpoints(target_.root, target_.branch_ref, err_, err_size_) != 0)
    return -1;
  return target_.checked_out ? check_out_page_files() : 0;
}

// The files moved in from the branch head, read in one git cat-file.
int fast_writer::write_moved_files(std::string *paths) {
  if (final_blobs_.empty()) return 0;
  std::vector<const std::string *> order;
  std::string request;
  for (const auto &entry : final_blobs_) {
    order.push_back(&entry.first);
    request += entry.second + "\n";
  }
  git_invocation read;
  std::string out;
  read.args = git_args_in(target_.root, {"cat-file", "--batch"});
  read.input = &request;
  read.output = &out;
  if (run_git(read, err_, err_size_) != 0) return -1;
  // "<id> blob <size>\n<content>\n" for each.
  size_t at = 0;
  for (const std::string *path : order) {
    const size_t line_end = out.find('\n', at);
    const size_t space = line_end == std::string::npos ? line_end : out.rfind(' ', line_end);
    const uint64_t size =
        space == std::string::npos ? 0 : strtoull(out.c_str() + space + 1, nullptr, 10);
    if (line_end == std::string::npos || space < at || size > out.size() - line_end - 1) {
      write_message(err_, err_size_, "git cat-file failed: no blob for %s", path->c_str());
      return -1;
    }
    if (write_page_file(target_, *path, out.data() + line_end + 1, size, err_, err_size_) != 0)
      return -1;
    at = line_end + 1 + size + 1;
    *paths += *path;
    *paths += '\0';
  }
  return 0;
}

// The work tree and the index follow the branch for the files the import
// wrote, and for nothing else.
int fast_writer::check_out_page_files() {
  std::string paths;
  for (const auto &[path, revision] : final_texts_) {
    uint64_t len = 0;
    text_buffer text;
    if (revision != nullptr) text = mw_store_read_revision_text(store_, *revision, &len);
    if (write_page_file(target_, path, text.get(), text ? len : 0, err_, err_size_) != 0) return -1;
    paths += path;
    paths += '\0';
  }
  if (write_moved_files(&paths) != 0) return -1;
  for (const std::string &path : final_removals_) {
    if (const int rc = remove_file_at(target_.root_dir.get(), path); rc != 0) {
      write_message(err_, err_size_, "Cannot remove %s%c%s: %s", target_.root, kPathSep,
                    path.c_str(), strerror(rc));
      return -1;
    }
    paths += path;
    paths += '\0';
  }
  if (paths.empty()) return 0;
  git_invocation what;
  // --remove: a path whose file is gone leaves the index too.
  what.args = git_args_in(target_.root, {"update-index", "--add", "--remove", "-z", "--stdin"});
  what.input = &paths;
  return run_git(what, err_, err_size_);
}
