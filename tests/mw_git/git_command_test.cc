/*
 * Tests run_git against real git processes, mostly failing through a shell alias that prints and
 * exits as each case needs. Each check wants a return of -1 and a worded failure that names the
 * subcommand and then git's first useful error line, or else its exit status or signal.
 */
#include "mw_git/git_command.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// Returns only the worded failure and leaves the return code in *rc.
std::string run(const std::vector<std::string> &args, int *rc) {
  mw_failure failure;
  *rc = run_git(args, &failure);
  return failure.user_message();
}

// A shell alias lets git itself print and exit as each case needs.
TEST(RunGit, NamesTheCommandAndItsFirstErrorLine) {
  TempDir dir;
  // A hint line gives way to a later line and is used only when it is the only one. Blank lines
  // and a trailing carriage return are dropped. The last case shows that run_git sets
  // GIT_LITERAL_PATHSPECS to 1 and GIT_TERMINAL_PROMPT to 0.
  const std::pair<std::string, std::string> cases[] = {
      {"!echo 'fatal: broken' >&2; echo 'second' >&2; exit 2", "git probe failed: fatal: broken"},
      {"!printf 'hint: try this\\n\\nerror: real\\r\\n' >&2; exit 1",
       "git probe failed: error: real"},
      {"!echo 'hint: only a hint' >&2; exit 1", "git probe failed: hint: only a hint"},
      {"!exit 4", "git probe failed: exit status 4"},
      {"!kill -TERM $PPID", "git probe failed: killed by signal 15"},
      {"!echo \"$GIT_LITERAL_PATHSPECS$GIT_TERMINAL_PROMPT\" >&2; exit 1", "git probe failed: 10"},
  };
  for (const auto &[alias, expected] : cases) {
    int rc = 0;
    EXPECT_EQ(run({"-C", dir.path(), "-c", "alias.probe=" + alias, "probe"}, &rc), expected)
        << alias;
    EXPECT_EQ(rc, -1);
  }
}

TEST(RunGit, DrainsLargeErrorOutputWithoutStalling) {
  TempDir dir;
  mw_failure failure;
  // A million bytes on stderr exceed a pipe's buffer, so this call returns only if run_git reads
  // the error stream while git is still running.
  const int rc =
      run_git({"-C", dir.path(), "-c",
               "alias.noisy=!head -c 1000000 /dev/zero | tr '\\0' x >&2; exit 3", "noisy"},
              &failure);
  EXPECT_EQ(rc, -1);
  // Cut at kMessageLimit as every worded failure is, and further by an
  // edge's smaller buffer.
  EXPECT_EQ(failure.user_message().size(), kMessageLimit);
  char edge[512];
  write_message(edge, sizeof edge, "%s", failure.user_message().c_str());
  const std::string err = edge;
  EXPECT_EQ(err.rfind("git noisy failed: xxxx", 0), 0u);
  // write_message keeps room for the terminating NUL, so the 512-byte buffer holds 511 characters.
  EXPECT_EQ(err.size(), 511u);
}

TEST(RunGit, ReportsGitFailureWithItsOwnWords) {
  TempDir dir;
  int rc = 0;
  std::string err = run({"-C", dir.path(), "commit", "-m", "x"}, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(err.rfind("git commit failed: fatal: not a git repository", 0), 0u) << err;
}

TEST(RunGit, ReportsMissingGit) {
  TempDir empty;
  std::string saved = getenv("PATH") ? getenv("PATH") : "";
  // With PATH set to an empty directory, git cannot be found. PATH is restored before the checks.
  setenv("PATH", empty.path().c_str(), 1);
  int rc = 0;
  std::string err = run({"--version"}, &rc);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(err, "Failed to run git: No such file or directory");
}

}  // namespace
