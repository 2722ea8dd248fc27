// An import is one transaction: killed after any git command it runs, cut
// short by a full disk or a lock, or raced by another import, it leaves the
// repository as it was, or as a state the same command run again completes
// to exactly what an uninterrupted import gives. And nothing kept in the
// repository (notes, configuration) makes it touch a file of the owner's or
// run a program.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::path_exists;
using testing_support::read_file;
using testing_support::run_command;
using testing_support::TempDir;
using testing_support::write_file;

// A git that counts the git commands it runs (TESSEL_TEST_COUNTER) and
// kills the import that started the TESSEL_TEST_KILL_AT-th once it has
// finished. With TESSEL_TEST_KILL_IN_STREAM set, it hands fast-import the
// start of its stream and kills the import and fast-import together while
// fast-import waits for more.
// TESSEL_TEST_SLOW_STREAM makes fast-import wait until that file is gone.
constexpr char kKillingGit[] = R"(#!/bin/sh
case " $* " in
*" fast-import "*)
  if [ -n "$TESSEL_TEST_SLOW_STREAM" ]; then
    : > "$TESSEL_TEST_SLOW_STREAM.started"
    while [ -e "$TESSEL_TEST_SLOW_STREAM" ]; do sleep 0.05; done
  fi
  if [ -n "$TESSEL_TEST_KILL_IN_STREAM" ]; then
    { head -c 30000; sleep 3; } | "$TESSEL_TEST_REAL_GIT" "$@" &
    writer=$!
    sleep 0.3
    kill -9 $PPID $writer
    wait $writer
    exit 1
  fi
  ;;
esac
"$TESSEL_TEST_REAL_GIT" "$@"
rc=$?
if [ -n "$TESSEL_TEST_COUNTER" ]; then
  n=$(( $(cat "$TESSEL_TEST_COUNTER" 2>/dev/null || echo 0) + 1 ))
  echo $n > "$TESSEL_TEST_COUNTER"
  [ "$n" = "$TESSEL_TEST_KILL_AT" ] && kill -9 $PPID
fi
exit $rc
)";

std::string real_git() {
  std::string path = run_command({"sh", "-c", "command -v git"}).out;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

std::string gen_dump() { return std::string(TESSEL_BUILD_DIR) + "/bench/gen_dump"; }

std::vector<std::string> files_under(const std::string &dir, const std::string &prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!path_exists(gen_dump())) GTEST_SKIP() << "bench/gen_dump is not built";
    early_ = dir_ / "early.sql";
    later_ = dir_ / "later.sql";
    ASSERT_EQ(
        run_command({gen_dump(), "--revisions", "80", "--mix", "meta", "--out", early_}).exit_code,
        0);
    ASSERT_EQ(run_command({gen_dump(), "--revisions", "120", "--later-than", "80", "--mix", "meta",
                           "--out", later_})
                  .exit_code,
              0);
    std::filesystem::create_directories(dir_ / "bin");
    write_file(dir_ / "bin/git", kKillingGit);
    chmod((dir_ / "bin/git").c_str(), 0755);
    env_ = {"PATH=" + (dir_ / "bin") + ":" + getenv("PATH"), "TESSEL_TEST_REAL_GIT=" + real_git()};
    // The uninterrupted imports everything is compared with.
    ASSERT_EQ(run_tool({"import", "-q", early_, dir_ / "base"}).exit_code, 0);
    ASSERT_EQ(run_tool({"import", "-q", later_, dir_ / "fresh"}).exit_code, 0);
    copy(dir_ / "base", dir_ / "updated");
    ASSERT_EQ(run_tool({"import", "-q", later_, dir_ / "updated"}).exit_code, 0);
  }

  static void copy(const std::string &from, const std::string &to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  }

  std::vector<std::string> with(std::vector<std::string> extra) const {
    std::vector<std::string> env = env_;
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // The git commands the import of dump into a copy of start (or a new
  // repository when start is "") runs, uninterrupted.
  int git_commands(const std::string &start, const std::string &dump) {
    const std::string repo = dir_ / "counted";
    std::filesystem::remove_all(repo);
    if (!start.empty()) copy(start, repo);
    std::filesystem::remove(dir_ / "counter");
    const auto r =
        run_tool({"import", "-q", dump, repo}, with({"TESSEL_TEST_COUNTER=" + (dir_ / "counter")}));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return std::atoi(read_file(dir_ / "counter").c_str());
  }

  // Branch, notes, index and work tree as in the repository expected, and
  // nothing of the import left over.
  static void expect_same(const std::string &repo, const std::string &expected) {
    EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD"}), git_out(expected, {"rev-parse", "HEAD"}));
    EXPECT_EQ(git_out(repo, {"rev-parse", "refs/notes/tessel"}),
              git_out(expected, {"rev-parse", "refs/notes/tessel"}));
    EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), git_out(expected, {"ls-files", "-s"}));
    EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=all"}), "");
    const auto fsck = run_command({"git", "-C", repo, "fsck", "--strict"});
    EXPECT_EQ(fsck.exit_code, 0) << fsck.err;
    EXPECT_EQ(fsck.out.find("dangling"), std::string::npos) << fsck.out;
    EXPECT_EQ(git_out(repo, {"for-each-ref", "refs/tessel/"}), "");
    EXPECT_FALSE(path_exists(repo + "/.git/tessel"));
    EXPECT_FALSE(path_exists(repo + "/.git/index.lock"));
    EXPECT_EQ(files_under(repo + "/.git/objects/pack", "tmp_"), std::vector<std::string>());
    EXPECT_EQ(files_under(repo + "/.tessel_tmp", "texts_"), std::vector<std::string>());
  }

  // Runs the import of dump into repo again, as its owner would after a
  // failure, and compares with expected.
  void expect_completed(const std::string &repo, const std::string &dump,
                        const std::string &expected) {
    const auto again = run_tool({"import", "-q", dump, repo}, env_);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    expect_same(repo, expected);
  }

  TempDir dir_;
  std::string early_, later_;
  std::vector<std::string> env_;
};

// Killed after each git command of a fresh import and of an update, the
// commit point (the ref transaction) and the steps after it included.
TEST_F(TransactionTest, KilledAfterAnyGitCommandTheNextRunCompletesIt) {
  struct scenario {
    const char *name;
    std::string start, expected;
  };
  const scenario scenarios[] = {
      {"fresh import", "", dir_ / "fresh"},
      {"update", dir_ / "base", dir_ / "updated"},
  };
  for (const scenario &s : scenarios) {
    const int commands = git_commands(s.start, later_);
    ASSERT_GT(commands, 5);
    for (int at = 1; at <= commands; ++at) {
      SCOPED_TRACE(std::string(s.name) + ", killed after git command " + std::to_string(at));
      const std::string repo = dir_ / "killed";
      std::filesystem::remove_all(repo);
      if (!s.start.empty()) copy(s.start, repo);
      std::filesystem::remove(dir_ / "counter");
      const auto killed = run_tool({"import", "-q", later_, repo},
                                   with({"TESSEL_TEST_COUNTER=" + (dir_ / "counter"),
                                         "TESSEL_TEST_KILL_AT=" + std::to_string(at)}));
      EXPECT_NE(killed.exit_code, 0);
      // Past the commit point, verify does not call the repository fine.
      if (path_exists(repo + "/.git/tessel/pending")) {
        const auto verified = run_tool({"verify", later_, repo}, env_);
        EXPECT_NE(verified.exit_code, 0);
        EXPECT_TRUE(contains(verified.err, "cut short"));
      }
      ASSERT_NO_FATAL_FAILURE(expect_completed(repo, later_, s.expected));
    }
  }
}

// fast-import killed with the import while it writes: its temporary pack
// and the import's text spool stay behind, and the next run removes them.
TEST_F(TransactionTest, LeftoversOfAKilledImportGoWithTheNextRun) {
  const std::string repo = dir_ / "leftovers";
  copy(dir_ / "base", repo);
  const auto killed =
      run_tool({"import", "-q", later_, repo}, with({"TESSEL_TEST_KILL_IN_STREAM=1"}));
  ASSERT_NE(killed.exit_code, 0);
  EXPECT_FALSE(files_under(repo + "/.git/objects/pack", "tmp_").empty());
  EXPECT_FALSE(files_under(repo + "/.tessel_tmp", "texts_").empty());
  expect_completed(repo, later_, dir_ / "updated");
}

// A file system that takes no more: RLIMIT_FSIZE at several sizes, for the
// import and every git it starts (the signal ignored, so writes fail with
// EFBIG as on a full disk).
TEST_F(TransactionTest, AFullDiskAtAnySizeLeavesARepositoryTheNextRunCompletes) {
  for (const char *blocks : {"8", "64", "256", "1024", "4096"}) {
    SCOPED_TRACE(std::string("ulimit -f ") + blocks);
    const std::string repo = dir_ / "full";
    copy(dir_ / "base", repo);
    std::vector<std::string> argv = {
        "sh",
        "-c",
        "ulimit -f " + std::string(blocks) + "; trap '' XFSZ; exec \"$0\" \"$@\"",
        tool_path(),
        "import",
        "-q",
        later_,
        repo};
    const auto full = run_command(argv, env_);
    if (full.exit_code != 0) {
      EXPECT_NE(full.err, "");
      // Either nothing moved, or what moved is finished by the next run.
    }
    ASSERT_NO_FATAL_FAILURE(expect_completed(repo, later_, dir_ / "updated"));
  }
}

// Locks of someone else's: the import refuses before anything moves, names
// the lock, and runs once it is gone.
TEST_F(TransactionTest, ALockHeldElsewhereRefusesTheImportAndMovesNothing) {
  std::string branch = git_out(dir_ / "base", {"symbolic-ref", "HEAD"});
  branch.pop_back();
  for (const std::string &lock : {std::string(".git/index.lock"), ".git/" + branch + ".lock"}) {
    SCOPED_TRACE(lock);
    const std::string repo = dir_ / "locked";
    copy(dir_ / "base", repo);
    write_file(repo + "/" + lock, "");
    const auto refused = run_tool({"import", "-q", later_, repo}, env_);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(contains(refused.err, "lock")) << refused.err;
    EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD", "refs/notes/tessel"}),
              git_out(dir_ / "base", {"rev-parse", "HEAD", "refs/notes/tessel"}));
    EXPECT_TRUE(path_exists(repo + "/" + lock));
    std::filesystem::remove(repo + "/" + lock);
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
    ASSERT_NO_FATAL_FAILURE(expect_completed(repo, later_, dir_ / "updated"));
  }
}

// Two imports into two branches of one repository at once: the second
// fails at once naming the first, and moves nothing; the first completes.
TEST_F(TransactionTest, ASecondImportIntoTheSameRepositoryIsRefusedAtOnce) {
  const std::string repo = dir_ / "shared";
  copy(dir_ / "base", repo);
  const std::string gate = dir_ / "gate";
  write_file(gate, "");
  const std::string script =
      "\"$0\" import -q --branch first \"$1\" \"$2\" > \"$3/first.out\" 2>&1 & first=$!\n"
      "while [ ! -e \"$4.started\" ]; do sleep 0.05; done\n"
      "TESSEL_TEST_SLOW_STREAM= \"$0\" import -q --branch second \"$1\" \"$2\" "
      "  > \"$3/second.out\" 2>&1; echo $? > \"$3/second.rc\"\n"
      "rm -f \"$4\"; wait $first; echo $? > \"$3/first.rc\"\n";
  const auto r = run_command({"sh", "-c", script, tool_path(), later_, repo, dir_.path(), gate},
                             with({"TESSEL_TEST_SLOW_STREAM=" + gate}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "second.rc"), "1\n");
  EXPECT_TRUE(contains(read_file(dir_ / "second.out"), "another import into this repository"));
  EXPECT_TRUE(contains(read_file(dir_ / "second.out"), "into refs/heads/first"));
  EXPECT_EQ(read_file(dir_ / "first.rc"), "0\n") << read_file(dir_ / "first.out");
  EXPECT_NE(run_command({"git", "-C", repo, "rev-parse", "--verify", "-q", "refs/heads/second"})
                .exit_code,
            0);
  // The first branch holds what a fresh import of the dump gives.
  EXPECT_EQ(git_out(repo, {"rev-parse", "first"}), git_out(dir_ / "fresh", {"rev-parse", "HEAD"}));
}

// Notes on commits an import did not make (added by hand, or carried over
// by an amend with notes.rewriteRef) make no update remove the owner's
// files.
TEST_F(TransactionTest, NotesOnCommitsNoImportMadeTouchNoFileOfTheOwners) {
  struct hand_made {
    const char *name;
    const char *script;
    const char *kept_file;
  };
  const hand_made cases[] = {
      {"a note added by hand",
       "mkdir -p src && echo 'int main(void) { return 0; }' > src/important.c && "
       "git add src/important.c && git commit -qm mine && "
       "git notes --ref=tessel add -m 'mediawiki-revision: 81' -m 'mediawiki-page: 99999' HEAD",
       "src/important.c"},
      {"an amend that carried the note over",
       "echo mine > zz_mine.txt && git add zz_mine.txt && "
       "git -c notes.rewriteRef=refs/notes/tessel commit -q --amend --no-edit",
       "zz_mine.txt"},
  };
  for (const hand_made &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string repo = dir_ / "owned";
    copy(dir_ / "base", repo);
    const auto made =
        run_command({"sh", "-c", std::string("cd \"$0\" && ") + c.script, repo},
                    {"GIT_AUTHOR_NAME=Owner", "GIT_AUTHOR_EMAIL=owner@example.org",
                     "GIT_COMMITTER_NAME=Owner", "GIT_COMMITTER_EMAIL=owner@example.org"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const auto r = run_tool({"import", "--progress=none", later_, repo}, env_);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out + r.err, "were ignored"));
    EXPECT_TRUE(path_exists(repo + "/" + c.kept_file));
    EXPECT_NE(git_out(repo, {"ls-tree", "-r", "--name-only", "HEAD"}).find(c.kept_file),
              std::string::npos);
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
    // Besides the owner's file, the tree an uninterrupted update gives.
    std::string tree = git_out(repo, {"ls-tree", "-r", "HEAD"});
    const size_t owned = tree.find(std::string("\t") + c.kept_file + "\n");
    ASSERT_NE(owned, std::string::npos);
    const size_t line =
        tree.rfind('\n', owned) == std::string::npos ? 0 : tree.rfind('\n', owned) + 1;
    tree.erase(line, owned + strlen(c.kept_file) + 2 - line);
    EXPECT_EQ(tree, git_out(dir_ / "updated", {"ls-tree", "-r", "HEAD"}));
  }
}

// Programs named by the repository's configuration, or by the user's
// global one, never run: each is a canary that leaves a file behind.
TEST_F(TransactionTest, NoProgramOfTheRepositorysConfigurationRuns) {
  const std::string canary = dir_ / "canary";
  const std::string ran = dir_ / "canary-ran";
  write_file(canary, "#!/bin/sh\necho \"$0 $*\" >> '" + ran + "'\ncat\n");
  chmod(canary.c_str(), 0755);
  const std::string hooks = dir_ / "hooks";
  std::filesystem::create_directories(hooks);
  for (const char *hook : {"pre-commit", "commit-msg", "post-commit", "reference-transaction",
                           "post-index-change", "post-checkout", "pre-auto-gc"}) {
    write_file(hooks + "/" + hook, "#!/bin/sh\necho hook >> '" + ran + "'\n");
    chmod((hooks + "/" + hook).c_str(), 0755);
  }
  const std::string settings =
      "[core]\n\tfsmonitor = " + canary + "\n\thooksPath = " + hooks +
      "\n\tsshCommand = " + canary + "\n\tpager = " + canary + "\n\teditor = " + canary +
      "\n[filter \"canary\"]\n\tclean = " + canary + "\n\tsmudge = " + canary +
      "\n\tprocess = " + canary + "\n[commit]\n\tgpgSign = true\n[gpg]\n\tprogram = " + canary +
      "\n[diff]\n\texternal = " + canary + "\n";
  const std::string home = dir_ / "home";
  std::filesystem::create_directories(home);
  write_file(home + "/.gitconfig", settings);
  ASSERT_EQ(
      run_tool({"import", "-q", "--engine=commands", early_, dir_ / "base-commands"}).exit_code, 0);
  for (const char *engine : {"--engine=fast", "--engine=commands"}) {
    SCOPED_TRACE(engine);
    const std::string repo = dir_ / (std::string("configured") + engine);
    copy(dir_ / (engine == std::string("--engine=fast") ? "base" : "base-commands"), repo);
    // A file of the owner's that the filter applies to, changed since.
    write_file(repo + "/notes.txt", "mine\n");
    ASSERT_EQ(run_command({"sh", "-c",
                           "cd \"$0\" && git add notes.txt && git -c user.name=O -c "
                           "user.email=o@example.org commit -qm notes",
                           repo})
                  .exit_code,
              0);
    write_file(repo + "/notes.txt", "mine, changed\n");
    write_file(repo + "/.git/config", read_file(repo + "/.git/config") + settings);
    write_file(repo + "/.git/info/attributes", "*.txt filter=canary\n");
    const auto r = run_tool({"import", "-q", engine, later_, repo}, with({"HOME=" + home}));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(path_exists(ran)) << read_file(ran);
    std::filesystem::remove(ran);
  }
}

// WIKI_DIR in a git directory is refused before anything is made there.
TEST_F(TransactionTest, ARootInsideAGitDirectoryIsRefused) {
  for (const char *inside : {".git", ".git/x", ".git/refs"}) {
    SCOPED_TRACE(inside);
    const std::string repo = dir_ / "holder";
    copy(dir_ / "base", repo);
    const std::string listing = git_out(repo, {"count-objects", "-v"});
    const auto r = run_tool({"import", "-q", later_, repo + "/" + inside}, env_);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.err, "inside the git directory"));
    EXPECT_FALSE(path_exists(repo + "/.git/.git"));
    EXPECT_FALSE(path_exists(repo + "/.git/x"));
    EXPECT_FALSE(path_exists(repo + "/.git/.tessel_tmp"));
    EXPECT_FALSE(path_exists(repo + "/.git/refs/.git"));
    EXPECT_EQ(git_out(repo, {"count-objects", "-v"}), listing);
  }
}

// The command engine commits on the branch as it goes: cut short, its run
// again refuses to repeat those commits and says how to undo them; done
// so, the import ends as an uninterrupted one.
TEST_F(TransactionTest, ACommandEngineImportCutShortIsNeverRepeated) {
  const std::string whole = dir_ / "commands-whole";
  ASSERT_EQ(run_tool({"import", "-q", "--engine=commands", early_, whole}).exit_code, 0);
  const std::string repo = dir_ / "commands-cut";
  std::filesystem::remove(dir_ / "counter");
  const auto killed =
      run_tool({"import", "-q", "--engine=commands", early_, repo},
               with({"TESSEL_TEST_COUNTER=" + (dir_ / "counter"), "TESSEL_TEST_KILL_AT=40"}));
  ASSERT_NE(killed.exit_code, 0);
  const int made = commit_count(repo);
  ASSERT_GT(made, 0);
  const auto again = run_tool({"import", "-q", "--engine=commands", early_, repo}, env_);
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_TRUE(contains(again.err, "was cut short"));
  EXPECT_EQ(commit_count(repo), made);
  // The fast engine refuses it too: it would append the same revisions;
  // and its dry run says so.
  const auto fast = run_tool({"import", "-q", early_, repo}, env_);
  EXPECT_EQ(fast.exit_code, 1);
  EXPECT_EQ(commit_count(repo), made);
  const auto dry = run_tool({"import", "--dry-run", early_, repo}, env_);
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_TRUE(contains(dry.err, "was cut short"));
  // Undone as the message says, the import runs through.
  ASSERT_EQ(run_command({"sh", "-c",
                         "cd \"$0\" && git update-ref -d HEAD && git read-tree --empty && "
                         "git clean -fdq -e .tessel_tmp && rm .git/tessel/commands-import",
                         repo})
                .exit_code,
            0);
  const auto done = run_tool({"import", "-q", "--engine=commands", early_, repo}, env_);
  ASSERT_EQ(done.exit_code, 0) << done.err;
  EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD"}), git_out(whole, {"rev-parse", "HEAD"}));
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
}

}  // namespace

namespace {

// Both engines note what they import alike, so either continues a
// repository the other wrote, to the same commits and notes.
TEST_F(TransactionTest, EitherEngineContinuesTheOthersRepository) {
  for (const auto &[first, second] :
       {std::pair{"--engine=commands", "--engine=fast"}, {"--engine=fast", "--engine=commands"}}) {
    SCOPED_TRACE(std::string(first) + " then " + second);
    const std::string repo = dir_ / "engines";
    std::filesystem::remove_all(repo);
    ASSERT_EQ(run_tool({"import", "-q", first, early_, repo}).exit_code, 0);
    EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD", "refs/notes/tessel"}),
              git_out(dir_ / "base", {"rev-parse", "HEAD", "refs/notes/tessel"}));
    const auto r = run_tool({"import", "-q", second, later_, repo});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_same(repo, dir_ / "updated");
  }
}

}  // namespace

namespace {

// A repository of another owner's that the user trusts (safe.directory in
// the user's configuration) is still imported into, although git runs
// without the user's configuration; one not trusted is refused by git.
TEST_F(TransactionTest, RepositoriesTheUserTrustsStayTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the repository another owner needs root";
  const std::string repo = dir_ / "others";
  copy(dir_ / "base", repo);
  ASSERT_EQ(run_command({"chown", "-R", "nobody", repo}).exit_code, 0);
  const std::string home = dir_ / "trusting-home";
  std::filesystem::create_directories(home);
  const auto refused = run_tool({"import", "-q", later_, repo}, {"HOME=" + home});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(contains(refused.err, "dubious ownership"));
  write_file(home + "/.gitconfig", "[safe]\n\tdirectory = " + repo + "\n");
  const auto r = run_tool({"import", "-q", later_, repo}, {"HOME=" + home});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(run_command({"git", "-c", "safe.directory=*", "-C", repo, "rev-parse", "HEAD"}).out,
            git_out(dir_ / "updated", {"rev-parse", "HEAD"}));
}

}  // namespace
