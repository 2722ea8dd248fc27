#include "mw_git/command_writer.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "mw_git/git_steps.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/git_names.h"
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

// A host of the library learns the last revision's identity from its own
// environment after an import; git itself is told each commit's identity
// directly.
int publish_identity(const mw_store_t &store, const planned_commit &commit, char *err,
                     size_t err_size) {
  char date[kGitDateSize];
  format_git_date(mw_store_timestamp(&store, *commit.revision).text, date, sizeof date);
  const char *settings[][2] = {
      {"GIT_AUTHOR_NAME", commit.author_name.c_str()},
      {"GIT_AUTHOR_EMAIL", commit.author_email.c_str()},
      {"GIT_AUTHOR_DATE", date},
      {"GIT_COMMITTER_NAME", commit.committer_name.c_str()},
      {"GIT_COMMITTER_DATE", date},
  };
  for (const auto &setting : settings) {
    if (ov_setenv(setting[0], setting[1]) != 0) {
      write_message(err, err_size, "Cannot set %s in the environment", setting[0]);
      return -1;
    }
  }
  return 0;
}

}  // namespace

// The message file goes on every path; unlinkat removes a link planted
// there, never what it points to.
command_writer::~command_writer() {
  if (target_.work_dir.valid()) unlinkat(target_.work_dir.get(), kMessageFileName, 0);
}

int command_writer::begin(history_plan &plan) {
  store_ = &plan.store();
  return 0;
}

int command_writer::write(const planned_commit &commit) {
  const char *root = target_.root;
  if (commit.writes_file) {
    uint64_t len = 0;
    text_buffer text;
    if (commit.text_from != nullptr)
      text = mw_store_read_revision_text(store_, *commit.text_from, &len);
    int rc = write_page_file(target_, commit.path, text.get(), text ? len : 0, err_, err_size_);
    text.reset();  // one text in memory at a time
    if (rc != 0 || git_add_file(root, commit.path, err_, err_size_) != 0) return -1;
  }

  int rc = write_file_at(target_.work_dir.get(), kMessageFileName, commit.message.data(),
                         commit.message.size());
  if (rc != 0) {
    write_message(err_, err_size_, "Cannot write %s%c%s: %s", root, kPathSep,
                  message_path().c_str(), strerror(rc));
    return -1;
  }
  if (commit.revision != nullptr && publish_identity(*store_, commit, err_, err_size_) != 0)
    return -1;
  return git_commit_planned(root, commit, message_path().c_str(), err_, err_size_);
}

int command_writer::finish() { return 0; }
