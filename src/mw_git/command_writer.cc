/*
 * Records each planned commit by running git in the target root. First it applies the continued
 * branch's moved and removed files. It then writes and stages the attributes file and the page or
 * upload file, and commits with a message file kept in the work directory. begin must come before
 * write, since write reads revision texts through the store begin saves. The destructor unlinks
 * the single message file, which every commit overwrites.
 */
#include "mw_git/command_writer.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/git_names.h"
#include "mw_plan/lfs_attributes.h"
#include "mw_store/store.h"
#include "platform/nofollow_files.h"
#include "platform/platform.h"

namespace {

constexpr char kMessageFileName[] = "commit_msg.txt";

// git runs in the root, so this names the message file whatever the root.
const std::string &message_path() {
  static const std::string path = std::string(kWorkDirName) + kPathSep + kMessageFileName;
  return path;
}

}  // namespace

// The message file goes on every path; unlinkat removes a link planted
// there, never what it points to.
command_writer::~command_writer() {
  if (target_.work_dir.valid()) unlinkat(target_.work_dir.get(), kMessageFileName, 0);
}

int command_writer::begin(history_plan &plan) {
  // Only the store is kept; write reads revision texts from it.
  store_ = &plan.store();
  return 0;
}

// The files a continued branch moves or removes: a moved file's bytes come
// from its blob at the branch head.
int command_writer::apply_changes(const planned_commit &commit) {
  const char *root = target_.root;
  for (const file_change &change : commit.changes) {
    // An empty blob id marks a removal; any other change is a move whose bytes git gives back.
    if (change.blob.empty()) {
      if (const int rc = remove_file_at(target_.root_dir.get(), change.path); rc != 0) {
        *failure_ = failure_printf("Cannot remove %s%c%s: %s", root, kPathSep, change.path.c_str(),
                                   strerror(rc));
        return -1;
      }
      continue;
    }
    git_invocation read;
    std::string bytes;
    // git cat-file prints the blob's bytes into bytes, which are then written at the new path and
    // staged. The first failing step stops the loop and leaves earlier changes in place.
    read.args = git_args_in(root, {"cat-file", "blob", change.blob});
    read.output = &bytes;
    if (run_git(read, failure_) != 0 ||
        write_page_file(target_, change.path, bytes.data(), bytes.size(), failure_) != 0 ||
        git_add_file(root, change.path, failure_) != 0)
      return -1;
  }
  return 0;
}

int command_writer::write(const planned_commit &commit) {
  const char *root = target_.root;
  if (apply_changes(commit) != 0) return -1;
  if (!commit.attributes.empty() &&
      (write_page_file(target_, kAttributesPath, commit.attributes.data(), commit.attributes.size(),
                       failure_) != 0 ||
       git_add_file(root, kAttributesPath, failure_) != 0))
    return -1;
  // For an LFS upload, lfs_ stores the object and only the pointer text lands at the page path;
  // any other upload is copied whole.
  if (commit.upload_source != nullptr && commit.lfs_pointer) {
    std::string pointer;
    if (lfs_.store(*commit.upload_source, &pointer, failure_) != 0 ||
        write_page_file(target_, commit.path, pointer.data(), pointer.size(), failure_) != 0 ||
        git_add_file(root, commit.path, failure_) != 0)
      return -1;
  } else if (commit.upload_source != nullptr) {
    if (write_upload_file(target_, commit.path, *commit.upload_source, failure_) != 0 ||
        git_add_file(root, commit.path, failure_) != 0)
      return -1;
  } else if (commit.writes_file) {
    uint64_t len = 0;
    text_buffer text;
    if (commit.text_from != nullptr)
      text = mw_store_read_revision_text(store_, *commit.text_from, &len);
    // With no text_from, or no text read, len stays 0 and the file is written empty.
    int rc = write_page_file(target_, commit.path, text.get(), text ? len : 0, failure_);
    text.reset();  // one text in memory at a time
    if (rc != 0 || git_add_file(root, commit.path, failure_) != 0) return -1;
  }

  // Written relative to work_dir, while git reads it through message_path relative to the root;
  // both name one file.
  int rc = write_file_at(target_.work_dir.get(), kMessageFileName, commit.message.data(),
                         commit.message.size());
  if (rc != 0) {
    *failure_ = failure_printf("Cannot write %s%c%s: %s", root, kPathSep, message_path().c_str(),
                               strerror(rc));
    return -1;
  }
  // git_commit_planned gets the message file's path, not the message itself.
  return git_commit_planned(root, commit, message_path().c_str(), failure_);
}

int command_writer::finish() { return 0; }
