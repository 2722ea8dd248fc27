// How an export ends when git is missing, fails, or is configured against
// it by the user.
#include <filesystem>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace {

using export_testing::ExportTest;
using export_testing::progress_calls;
using export_testing::ProgressCall;
using export_testing::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

// PATH points at an empty directory, so no git can be found and the export must fail before it
// reports any progress.
TEST_F(ExportTest, FailsWhenGitCannotBeRun) {
  page(1, 0, "P");
  revision(1, 1, "20240101000000", "Ann", "c", "t");
  TempDir empty;
  int rc;
  {
    // PATH comes back when this block ends, before the assertions run.
    ScopedEnv path("PATH", empty.path());
    rc = export_all();
  }
  EXPECT_EQ(rc, -1);
  EXPECT_STREQ(err_, "Failed to run git: No such file or directory");
  EXPECT_TRUE(progress_calls().empty());
}

// One failing git step per case, chosen by which lock file is planted.
struct LockCase {
  bool branch_lock;  // the current branch's ref, or else the index
  std::string error_start;
};

// A held lock makes one command fail; the export stops there.
TEST_F(ExportTest, StopsAtTheFirstFailingGitCommand) {
  // A held index.lock makes git add fail; a lock on the branch's ref makes git commit fail.
  const LockCase cases[] = {
      {false, "git add failed: fatal: Unable to create '"},
      {true, "git commit failed: fatal: cannot lock ref 'HEAD'"},
  };
  int n = 0;
  for (const LockCase &c : cases) {
    SCOPED_TRACE(c.error_start);
    root_ = tmp_ / ("wiki" + std::to_string(n++));
    store_ = new_store(root_);
    page(1, 0, "P");
    page(2, 0, "Q");
    revision(1, 1, "20240101000000", "Ann", "first", "one");
    // The first export commits "first" and then "Initialize Q", and this second state is what the
    // log must still show at the end.
    ASSERT_EQ(export_all(), 0) << err_;

    std::string lock = "index.lock";
    if (c.branch_lock) {
      // symbolic-ref prints the branch's ref with a trailing newline, for example
      // "refs/heads/x\n"; the newline is overwritten with '.' and "lock" is appended to give
      // "refs/heads/x.lock".
      lock = git({"symbolic-ref", "HEAD"});
      lock.back() = '.';  // the newline
      lock += "lock";
    }
    write_file(root_ + "/.git/" + lock, "");

    // A new store holds only the second batch; page 1 is added again so that its revisions have a
    // title.
    store_ = new_store(root_);
    page(1, 0, "P");
    revision(2, 1, "20240102000000", "Ann", "second", "two");
    revision(3, 1, "20240103000000", "Ann", "third", "three");
    // Cleared so that only this export's calls count; none may appear, because the first revision
    // already fails.
    progress_calls().clear();
    EXPECT_EQ(export_all(), -1);
    // rfind with a start of 0 tests whether the message begins with the expected text.
    EXPECT_EQ(std::string(err_).rfind(c.error_start, 0), 0u) << err_;
    EXPECT_TRUE(progress_calls().empty());
    std::filesystem::remove(root_ + "/.git/" + lock);
    // Neither "second" nor "third" is in the log, so the export stopped at its first failing
    // command.
    EXPECT_EQ(log("%s"), (std::vector<std::string>{"first", "Initialize Q"}));
  }
}

// A user's global settings for signing, hooks, line ends, attributes,
// ignore rules, clean-up and encoding must not stop the import or change
// what it records.
TEST_F(ExportTest, UserConfigurationDoesNotChangeWhatIsRecorded) {
  std::string hooks = tmp_ / "hooks";
  std::filesystem::create_directories(hooks);
  for (const char *hook : {"pre-commit", "commit-msg", "prepare-commit-msg", "post-commit"}) {
    std::string path = hooks + "/" + hook;
    // Any hook that runs leaves a marker file and fails, so running one would either stop the
    // commit or be caught by the last check.
    write_file(path, "#!/bin/sh\ntouch \"" + tmp_.path() + "/hook-ran\"\nexit 1\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  write_file(tmp_ / "ignore", "*.wiki\nTalk/\n");
  // These attributes would turn line ends into CRLF and upper-case every file through the filter.
  write_file(tmp_ / "attributes", "* text eol=crlf filter=upper\n");
  write_file(tmp_ / "gitconfig",
             "[commit]\n\tgpgsign = true\n\tcleanup = strip\n"
             "[gpg]\n\tprogram = false\n"
             "[core]\n\thooksPath = " +
                 hooks +
                 "\n\tautocrlf = true\n\tsafecrlf = true\n"
                 "\texcludesFile = " +
                 (tmp_ / "ignore") +
                 "\n"
                 "\tattributesFile = " +
                 (tmp_ / "attributes") +
                 "\n"
                 "[filter \"upper\"]\n\tclean = tr a-z A-Z\n"
                 "[i18n]\n\tcommitEncoding = ISO-8859-1\n");
  page(1, 0, "P");
  page(2, 1, "Q");
  // With cleanup = strip, git would drop a message line that starts with '#'.
  revision(1, 1, "20240101000000", "Ann", "# kept comment", "lower\r\ncase\n");
  revision(2, 2, "20240102000000", "Ann", "talk", "mixed\nends\r\n");
  {
    // GIT_CONFIG_GLOBAL makes git read this file as the user's global configuration.
    ScopedEnv global("GIT_CONFIG_GLOBAL", tmp_ / "gitconfig");
    ASSERT_EQ(export_all(), 0) << err_;
  }
  EXPECT_EQ(log("%B"), (std::vector<std::string>{"# kept comment\n", "talk\n"}));
  EXPECT_EQ(blob("HEAD", "P.wiki"), "lower\r\ncase\n");
  EXPECT_EQ(blob("HEAD", "Talk/Q.wiki"), "mixed\nends\r\n");
  // No encoding header was written, in spite of commitEncoding, and no signature was written, in
  // spite of gpgsign.
  EXPECT_EQ(git({"cat-file", "commit", "HEAD"}).find("\nencoding "), std::string::npos);
  EXPECT_EQ(git({"cat-file", "commit", "HEAD"}).find("gpgsig"), std::string::npos);
  EXPECT_FALSE(testing_support::path_exists(tmp_ / "hook-ran"));
}

}  // namespace
