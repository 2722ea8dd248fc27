/*
 * Wraps another commit writer, passing begin, write and finish straight through, and after each
 * revision's commit is accepted sets the author and committer identity and the revision's
 * git-formatted date in the process environment.
 */
#include "mw_git/identity_publisher.h"

#include "mw_plan/git_identity.h"
#include "mw_store/store.h"
#include "platform/platform.h"

int identity_publisher::begin(history_plan &plan) {
  // The store is kept so that write can look up each revision's timestamp, so begin must come
  // before any write.
  store_ = &plan.store();
  return writer_.begin(plan);
}

int identity_publisher::write(const planned_commit &commit) {
  if (writer_.write(commit) != 0) return -1;
  // A commit without a revision changes nothing, so the environment keeps whatever the last
  // revision set.
  if (commit.revision == nullptr) return 0;
  char date[kGitDateSize];
  format_git_date(mw_store_timestamp(store_, *commit.revision).text, date, sizeof date);
  const char *settings[][2] = {
      {"GIT_AUTHOR_NAME", commit.author_name.c_str()},
      {"GIT_AUTHOR_EMAIL", commit.author_email.c_str()},
      {"GIT_AUTHOR_DATE", date},
      {"GIT_COMMITTER_NAME", commit.committer_name.c_str()},
      {"GIT_COMMITTER_DATE", date},
  };
  for (const auto &setting : settings) {
    // The first variable that cannot be set stops the loop, and any variables set before it keep
    // their new values.
    if (ov_setenv(setting[0], setting[1]) != 0) {
      *failure_ = failure_printf("Cannot set %s in the environment", setting[0]);
      return -1;
    }
  }
  return 0;
}
