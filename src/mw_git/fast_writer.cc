#include "mw_git/fast_writer.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "mw_git/git_identity.h"
#include "mw_git/git_steps.h"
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
    if (name.rfind("tmp_pack_", 0) == 0 || name.rfind("tmp_idx_", 0) == 0)
      names.push_back(name);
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
  if (git_current_branch(root, &where.branch_ref, err_, err_size_) != 0) return -1;
  if (where.branch_ref.empty()) {
    write_message(err_, err_size_,
                  "Cannot import into %s: its HEAD is detached; check out a branch first",
                  root);
    return -1;
  }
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
  if (!pack_dir_.empty() && pack_dir_.front() != '/') pack_dir_ = std::string(root) + "/" + pack_dir_;
  packs_before_ = temporary_packs(pack_dir_);
  const std::vector<std::string> args =
      git_args_in(root, {"fast-import", "--quiet", kFastImportDepth});
  if (fast_import_.start(args, env, err_, err_size_) != 0) return -1;
  stream_ = std::make_unique<fast_import_stream>(
      std::move(where), [this](std::string_view bytes) { return fast_import_.write(bytes); },
      err_, err_size_);
  return stream_->begin(plan) != 0 ? stream_failed() : 0;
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
  if (commit.writes_file) final_texts_[commit.path] = commit.text_from;
  return stream_->write(commit) != 0 ? stream_failed() : 0;
}

int fast_writer::finish() {
  if (stream_->finish() != 0) return stream_failed();
  if (fast_import_.finish(err_, err_size_) != 0) return -1;
  finished_ = true;
  return check_out_page_files();
}

// The work tree and the index follow the branch for the files the import
// wrote, and for nothing else.
int fast_writer::check_out_page_files() {
  std::string paths;
  for (const auto &[path, revision] : final_texts_) {
    uint64_t len = 0;
    text_buffer text;
    if (revision != nullptr) text = mw_store_read_revision_text(store_, *revision, &len);
    if (write_page_file(target_, path, text.get(), text ? len : 0, err_, err_size_) != 0)
      return -1;
    paths += path;
    paths += '\0';
  }
  if (paths.empty()) return 0;
  git_invocation what;
  what.args = git_args_in(target_.root, {"update-index", "--add", "-z", "--stdin"});
  what.input = &paths;
  return run_git(what, err_, err_size_);
}
