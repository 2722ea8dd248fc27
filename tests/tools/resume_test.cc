// An import killed with SIGKILL while it reads the dump, sends texts or
// makes commits, then run again with the same command: it continues from
// its last checkpoint and ends with the very repository an uninterrupted
// import writes.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::path_exists;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A git that hands fast-import only the first TESSEL_TEST_CUT bytes of its
// stream, then kills the import with SIGKILL and, when TESSEL_TEST_KILL_ALL
// is set, fast-import too (else fast-import reads the end of its input).
// With TESSEL_TEST_COUNT set it copies the whole stream there instead.
// TESSEL_TEST_DONE is made once fast-import has gone.
constexpr char kCuttingGit[] = R"(#!/bin/sh
case " $* " in
*" fast-import "*)
  if [ -n "$TESSEL_TEST_COUNT" ]; then
    tee "$TESSEL_TEST_COUNT" | "$TESSEL_TEST_REAL_GIT" "$@"
    exit $?
  fi
  [ -n "$TESSEL_TEST_CUT" ] || exec "$TESSEL_TEST_REAL_GIT" "$@"
  fifo="$TESSEL_TEST_FIFO"
  "$TESSEL_TEST_REAL_GIT" "$@" < "$fifo" &
  writer=$!
  head -c "$TESSEL_TEST_CUT" > "$fifo"
  if [ -n "$TESSEL_TEST_KILL_ALL" ]; then
    kill -9 $PPID $writer
  else
    kill -9 $PPID
  fi
  wait $writer
  : > "$TESSEL_TEST_DONE"
  exit 1
  ;;
esac
exec "$TESSEL_TEST_REAL_GIT" "$@"
)";

std::string real_git() {
  auto r = testing_support::run_command({"sh", "-c", "command -v git"});
  std::string path = r.out;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

std::string gen_dump() { return std::string(TESSEL_BUILD_DIR) + "/bench/gen_dump"; }

class ResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!path_exists(gen_dump())) GTEST_SKIP() << "bench/gen_dump is not built";
    dump_ = dir_ / "wiki.sql";
    ASSERT_EQ(testing_support::run_command(
                  {gen_dump(), "--revisions", "700", "--mix", "meta", "--out", dump_})
                  .exit_code,
              0);
    std::filesystem::create_directories(dir_ / "bin");
    write_file(dir_ / "bin/git", kCuttingGit);
    chmod((dir_ / "bin/git").c_str(), 0755);
    ASSERT_EQ(mkfifo((dir_ / "stream.fifo").c_str(), 0600), 0);
    env_ = {"PATH=" + (dir_ / "bin") + ":" + getenv("PATH"), "TESSEL_TEST_REAL_GIT=" + real_git(),
            "TESSEL_TEST_FIFO=" + (dir_ / "stream.fifo"), "TESSEL_TEST_DONE=" + (dir_ / "done")};
    // The uninterrupted import, and the size of its stream.
    std::vector<std::string> counting = env_;
    counting.push_back("TESSEL_TEST_COUNT=" + (dir_ / "stream"));
    const auto r = run_tool(command(dir_ / "whole"), counting);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    stream_size_ = std::filesystem::file_size(dir_ / "stream");
  }

  std::vector<std::string> command(const std::string &repo) const {
    return {"import", "-q", "--checkpoint-every", "40", dump_, repo};
  }

  // The repository after an import killed once and run again; continued:
  // the run again must have started after the killed one's commits.
  void expect_as_uninterrupted(const std::string &repo, bool continued) {
    std::vector<std::string> again_command = command(repo);
    again_command[1] = "--progress=none";  // not -q: the summary tells
    const auto again = run_tool(again_command, env_);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(
        again.out.find("continued an interrupted import after its first") != std::string::npos,
        continued)
        << again.out;
    const std::string whole = dir_ / "whole";
    EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD"}), git_out(whole, {"rev-parse", "HEAD"}));
    EXPECT_EQ(git_out(repo, {"rev-parse", "refs/notes/tessel"}),
              git_out(whole, {"rev-parse", "refs/notes/tessel"}));
    const auto fsck = testing_support::run_command({"git", "-C", repo, "fsck", "--no-dangling"});
    EXPECT_EQ(fsck.exit_code, 0) << fsck.out << fsck.err;
    EXPECT_EQ(fsck.err, "");
    // No revision twice, none missing.
    const std::string notes = git_out(repo, {"log", "--notes=tessel", "--format=%N"});
    std::multiset<std::string> revisions;
    for (size_t at = notes.find("mediawiki-revision: "); at != std::string::npos;
         at = notes.find("mediawiki-revision: ", at + 1))
      revisions.insert(notes.substr(at, notes.find('\n', at) - at));
    EXPECT_EQ(revisions.size(), 700u);
    EXPECT_EQ(std::set<std::string>(revisions.begin(), revisions.end()).size(), 700u);
    // Nothing of the checkpoints is left.
    EXPECT_EQ(git_out(repo, {"for-each-ref", "refs/tessel/"}), "");
    EXPECT_FALSE(path_exists(repo + "/.git/tessel"));
    for (const auto &entry : std::filesystem::directory_iterator(repo + "/.git"))
      EXPECT_NE(entry.path().filename().string().rfind("fast_import_crash_", 0), 0u)
          << entry.path();
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
  }

  TempDir dir_;
  std::string dump_;
  std::vector<std::string> env_;
  uint64_t stream_size_ = 0;
};

// The stream sends each page's texts when its first commit comes, so the
// early part is mostly texts, the late part mostly commits and notes.
TEST_F(ResumeTest, KilledAtSeveralPointsOfTheStreamEndsAsAnUninterruptedImport) {
  for (const bool kill_fast_import : {false, true}) {
    for (const double at : {0.05, 0.3, 0.6, 0.97}) {
      SCOPED_TRACE(std::to_string(at) + (kill_fast_import ? ", fast-import killed too" : ""));
      const std::string repo = dir_ / ("cut-" + std::to_string(static_cast<int>(at * 100)) +
                                       (kill_fast_import ? "k" : ""));
      std::vector<std::string> env = env_;
      env.push_back("TESSEL_TEST_CUT=" + std::to_string(static_cast<uint64_t>(at * stream_size_)));
      if (kill_fast_import) env.push_back("TESSEL_TEST_KILL_ALL=1");
      std::filesystem::remove(dir_ / "done");
      const auto killed = run_tool(command(repo), env);
      ASSERT_NE(killed.exit_code, 0);
      // fast-import outlives the import it was killed under for a moment
      // (a minute at most on a loaded machine).
      for (int i = 0; i < 6000 && !path_exists(dir_ / "done"); ++i) usleep(10 * 1000);
      ASSERT_TRUE(path_exists(dir_ / "done"));
      // The branch has not moved.
      EXPECT_NE(
          testing_support::run_command({"git", "-C", repo, "rev-parse", "--verify", "-q", "HEAD"})
              .exit_code,
          0);
      ASSERT_NO_FATAL_FAILURE(expect_as_uninterrupted(repo, at >= 0.3));
    }
  }
}

// An update of a repository with hundreds of notes (directories of them),
// killed with fast-import at several points of its stream and run again,
// ends with the commits and notes of an update that ran through.
TEST_F(ResumeTest, AnUpdateKilledEndsAsAnUninterruptedUpdate) {
  const std::string early = dir_ / "early.sql", later = dir_ / "later.sql";
  ASSERT_EQ(testing_support::run_command(
                {gen_dump(), "--revisions", "400", "--mix", "meta", "--out", early})
                .exit_code,
            0);
  ASSERT_EQ(testing_support::run_command({gen_dump(), "--revisions", "700", "--later-than", "400",
                                          "--mix", "meta", "--out", later})
                .exit_code,
            0);
  const std::string base = dir_ / "updated-base", whole = dir_ / "updated-whole";
  ASSERT_EQ(run_tool({"import", "-q", early, base}).exit_code, 0);
  const auto copy = std::filesystem::copy_options::recursive;
  std::filesystem::copy(base, whole, copy);
  const std::vector<std::string> update = {"import", "-q", "--checkpoint-every", "40", later};
  std::vector<std::string> counting = env_;
  counting.push_back("TESSEL_TEST_COUNT=" + (dir_ / "update-stream"));
  std::vector<std::string> args = update;
  args.push_back(whole);
  const auto ran = run_tool(args, counting);
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  const uint64_t size = std::filesystem::file_size(dir_ / "update-stream");

  for (const double at : {0.3, 0.9}) {
    SCOPED_TRACE(at);
    const std::string repo = dir_ / ("updated-cut-" + std::to_string(static_cast<int>(at * 100)));
    std::filesystem::copy(base, repo, copy);
    args = update;
    args.push_back(repo);
    std::vector<std::string> env = env_;
    env.push_back("TESSEL_TEST_CUT=" + std::to_string(static_cast<uint64_t>(at * size)));
    env.push_back("TESSEL_TEST_KILL_ALL=1");
    std::filesystem::remove(dir_ / "done");
    ASSERT_NE(run_tool(args, env).exit_code, 0);
    for (int i = 0; i < 6000 && !path_exists(dir_ / "done"); ++i) usleep(10 * 1000);
    ASSERT_TRUE(path_exists(dir_ / "done"));
    args[1] = "--progress=none";
    const auto again = run_tool(args, env_);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_NE(again.out.find("continued an interrupted import after its first"), std::string::npos)
        << again.out;
    EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD"}), git_out(whole, {"rev-parse", "HEAD"}));
    EXPECT_EQ(git_out(repo, {"rev-parse", "refs/notes/tessel"}),
              git_out(whole, {"rev-parse", "refs/notes/tessel"}));
    const auto fsck = testing_support::run_command({"git", "-C", repo, "fsck", "--no-dangling"});
    EXPECT_EQ(fsck.exit_code, 0) << fsck.out << fsck.err;
    EXPECT_EQ(git_out(repo, {"for-each-ref", "refs/tessel/"}), "");
  }
}

// A fast-import killed while it writes out a checkpoint leaves the lock
// files of its marks and of the refs it was moving; git refuses to touch
// either while they are there. The next run takes them away and continues.
TEST_F(ResumeTest, LocksAFastImportKilledAtACheckpointLeftDoNotStopTheNextRun) {
  const std::string repo = dir_ / "locked";
  std::vector<std::string> env = env_;
  env.push_back("TESSEL_TEST_CUT=" + std::to_string(stream_size_ * 6 / 10));
  env.push_back("TESSEL_TEST_KILL_ALL=1");
  std::filesystem::remove(dir_ / "done");
  ASSERT_NE(run_tool(command(repo), env).exit_code, 0);
  for (int i = 0; i < 6000 && !path_exists(dir_ / "done"); ++i) usleep(10 * 1000);
  ASSERT_TRUE(path_exists(dir_ / "done"));
  const std::string refs = git_out(repo, {"for-each-ref", "--format=%(refname)", "refs/tessel/"});
  ASSERT_NE(refs, "") << "the killed import made no checkpoint";
  for (size_t at = 0, end; at < refs.size(); at = end + 1) {
    end = refs.find('\n', at);
    write_file(repo + "/.git/" + refs.substr(at, end - at) + ".lock", "");
  }
  std::string marks;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(repo + "/.git/tessel"))
    if (entry.path().filename() == "marks") marks = entry.path().string();
  ASSERT_NE(marks, "") << "the killed import kept no marks";
  write_file(marks + ".lock", ":1 ");
  ASSERT_NO_FATAL_FAILURE(expect_as_uninterrupted(repo, true));
}

TEST_F(ResumeTest, KilledWhileReadingTheDumpStartsAgain) {
  const std::string repo = dir_ / "reading";
  const std::string fifo = dir_ / "dump.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(tool_path().c_str(), "tessel", "import", "-q", fifo.c_str(), repo.c_str(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  const std::string bytes = read_file(dump_);
  const int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size() / 2), static_cast<ssize_t>(bytes.size() / 2));
  usleep(200 * 1000);
  kill(child, SIGKILL);
  close(fd);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_NO_FATAL_FAILURE(expect_as_uninterrupted(repo, false));
}

}  // namespace
