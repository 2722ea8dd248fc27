// Ctrl-C, SIGTERM or SIGHUP while an import reads or writes: the temporary
// files go, the last line says what the repository holds, and the exit
// status is the signal's. The tool runs in a shell that sends the signal at
// a point it can be sure of.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::TempDir;

// A dump of pages with large texts: its fast-import stream is far larger
// than what a socket buffers, so the import is still writing when told to
// stop.
std::string large_dump() {
  std::string sql =
      "-- MySQL dump 10.13\n"
      "CREATE TABLE `page` (`page_id` int, `page_namespace` int, `page_title` varbinary(255), "
      "`page_latest` int);\n"
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_text_id` int, "
      "`rev_comment` varbinary(255), `rev_user_text` varbinary(255), `rev_timestamp` binary(14));\n"
      "CREATE TABLE `text` (`old_id` int, `old_text` mediumblob, `old_flags` tinyblob);\n";
  for (int p = 1; p <= 60; ++p) {
    sql += "INSERT INTO `page` VALUES (" + std::to_string(p) + ",0,'Page_" + std::to_string(p) +
           "'," + std::to_string(p) + ");\n";
    sql += "INSERT INTO `revision` VALUES (" + std::to_string(p) + "," + std::to_string(p) + "," +
           std::to_string(p) + ",'edit','Ann','202401010000" + (p < 10 ? "0" : "") +
           std::to_string(p % 60) + "');\n";
    std::string text;
    for (int i = 0; text.size() < 60000; ++i)
      text += "Line " + std::to_string(i * p) + " of page " + std::to_string(p) + ".\\n";
    sql += "INSERT INTO `text` VALUES (" + std::to_string(p) + ",'" + text + "','utf-8');\n";
  }
  return sql + "-- Dump completed on 2024-02-01 10:00:00\n";
}

// A git in PATH that runs the real one and, the `after`-th time it runs the
// given command, sends signal to tessel (its parent): before a commit
// starts, or, for fast-import, once it has passed the first 200,000 bytes
// of the stream on, so that the stream is cut in the middle.
void signalling_git(const std::string &bin, const std::string &command, int after,
                    const std::string &signal) {
  std::filesystem::create_directories(bin);
  const std::string real = testing_support::run_command({"sh", "-c", "command -v git"}).out;
  const std::string script = bin + "/git";
  testing_support::write_file(script,
                              "#!/bin/sh\n"
                              "real='" +
                                  real.substr(0, real.find('\n')) +
                                  "'\n"
                                  "for a in \"$@\"; do\n"
                                  "  if [ \"$a\" = " +
                                  command +
                                  " ]; then\n"
                                  "    n=$(($(cat '" +
                                  bin +
                                  "/count' 2>/dev/null || echo 0) + 1))\n"
                                  "    echo $n > '" +
                                  bin +
                                  "/count'\n"
                                  "    [ $n = " +
                                  std::to_string(after) +
                                  " ] || break\n"
                                  "    if [ \"$a\" = fast-import ]; then\n"
                                  "      fifo='" +
                                  bin +
                                  "/stream'; rm -f \"$fifo\"; mkfifo \"$fifo\"\n"
                                  "      \"$real\" \"$@\" < \"$fifo\" & pid=$!\n"
                                  "      exec 3> \"$fifo\"\n"
                                  "      dd bs=1 count=200000 >&3 2>/dev/null\n"
                                  "      kill -" +
                                  signal +
                                  " $PPID\n"
                                  "      cat >&3\n"
                                  "      exec 3>&-\n"
                                  "      wait $pid; exit $?\n"
                                  "    fi\n"
                                  "    kill -" +
                                  signal +
                                  " $PPID; sleep 1; break\n"
                                  "  fi\n"
                                  "done\n"
                                  "exec \"$real\" \"$@\"\n");
  chmod(script.c_str(), 0755);
}

struct writing_case {
  const char *engine;
  const char *command;  // the git command that sends the signal
  int after;
  const char *signal;
  int exit_code;
  std::string last_line;  // after the wiki's path
};

TEST(Interruption, WhileWritingStopsBetweenCommitsAndSaysWhatIsLeft) {
  const writing_case cases[] = {
      {"--engine=commands", "commit", 3, "INT", 130, "interrupted after 3 of 60 revisions"},
      {"--engine=fast", "fast-import", 1, "TERM", 143, " is unchanged"},
      {"--engine=fast", "fast-import", 1, "HUP", 129, " is unchanged"},
  };
  for (const writing_case &c : cases) {
    SCOPED_TRACE(std::string(c.engine) + " " + c.signal);
    TempDir dir;
    testing_support::write_file(dir / "dump.sql", large_dump());
    signalling_git(dir / "bin", c.command, c.after, c.signal);
    const std::string wiki = dir / "wiki";
    const auto r =
        testing_support::run_command({tool_path(), "import", c.engine, dir / "dump.sql", wiki},
                                     {"PATH=" + (dir / "bin") + ":" + getenv("PATH")});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    const std::string expected = c.last_line[0] == ' '
                                     ? "tessel: interrupted: " + wiki + c.last_line + "\n"
                                     : "tessel: " + c.last_line + "\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.out, "");
    // Temporary files gone; what was committed is whole.
    EXPECT_TRUE(std::filesystem::is_empty(wiki + "/.tessel_tmp"));
    EXPECT_EQ(testing_support::git_out(wiki, {"rev-list", "--all", "--count"}),
              c.command == std::string("commit") ? "3\n" : "0\n");
    testing_support::git_out(wiki, {"fsck", "--no-progress"});
    EXPECT_EQ(testing_support::git_out(wiki, {"status", "--porcelain"}), "");
    // No partial pack of a fast-import cut off half-way.
    for (const auto &e : std::filesystem::directory_iterator(wiki + "/.git/objects/pack"))
      EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
  }
}

// The dump comes through a FIFO that the shell fills only in part, so the
// reader is waiting for more when the signal comes.
TEST(Interruption, WhileReadingLeavesNothingBehind) {
  TempDir dir;
  testing_support::write_file(dir / "dump.sql", large_dump());
  const std::string wiki = dir / "new/wiki";
  const std::string script = "mkfifo '" + (dir / "fifo") +
                             "'\n"
                             "'" +
                             tool_path() + "' import '" + (dir / "fifo") + "' '" + wiki + "' 2> '" +
                             (dir / "err") +
                             "' & pid=$!\n"
                             "exec 3> '" +
                             (dir / "fifo") +
                             "'\n"
                             "head -c 100000 '" +
                             (dir / "dump.sql") +
                             "' >&3\n"
                             "sleep 1\n"
                             "kill -INT $pid\n"
                             "wait $pid; echo $? > '" +
                             (dir / "status") + "'\n";
  testing_support::run_command({"sh", "-c", script});
  EXPECT_EQ(testing_support::read_file(dir / "status"), "130\n");
  EXPECT_EQ(testing_support::read_file(dir / "err"),
            "tessel: interrupted: " + wiki + " is unchanged\n");
  EXPECT_FALSE(testing_support::path_exists(dir / "new"));
}

}  // namespace
