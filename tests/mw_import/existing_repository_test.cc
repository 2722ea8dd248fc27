// An import into a repository that already has an owner, by either engine:
// what the owner staged, changed or keeps untracked, and the repository's
// configuration, stay as they were; a fast-import that dies moves nothing.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace {

using export_testing::ExportTest;
using export_testing::ScopedEnv;
using testing_support::read_file;
using testing_support::write_file;

// The owner's identity, given as environment to each owner commit, so those commits are told apart
// from the importer's.
const std::vector<std::string> kOwner = {
    "GIT_AUTHOR_NAME=Owner", "GIT_AUTHOR_EMAIL=owner@example.org", "GIT_COMMITTER_NAME=Owner",
    "GIT_COMMITTER_EMAIL=owner@example.org"};

// Each TEST_P runs once per engine, and GetParam gives the engine for that run.
class ExistingRepository : public ExportTest, public ::testing::WithParamInterface<mw_engine> {
 protected:
  // Imports the store built by page and revision into root, with the engine of the current
  // parameter.
  int import_into(const std::string &root) { return export_to(root, nullptr, GetParam()); }

  // A repository with one commit of the owner's and an address of its own.
  void owned_repository() {
    std::filesystem::create_directories(root_);
    git({"init", "-q"});
    // A local key in .git/config, which the import must leave exactly as it is.
    git({"config", "user.email", "owner@example.org"});
    write_file(root_ + "/README", "mine\n");
    git({"add", "README"});
    testing_support::git_out(root_, {"commit", "-q", "-m", "owner's"}, kOwner);
  }

  std::string head() { return git({"rev-parse", "HEAD"}); }
};

TEST_P(ExistingRepository, WhatTheOwnerStagedStaysStagedAndOutOfTheImport) {
  owned_repository();
  // Staged but never committed, so it sits in the index when the import starts.
  write_file(root_ + "/notes.txt", "staged, not committed\n");
  git({"add", "notes.txt"});
  const std::string owners_head = head();
  // Saved whole, so any key the import adds or changes would show.
  const std::string config = read_file(root_ + "/.git/config");

  page(1, 0, "Alpha");
  page(2, 0, "Beta");
  revision(1, 1, "20240101000000", "Ann", "edit", "alpha text");
  // Alpha has no revision and Beta none of its own; the log below still lists a commit for each
  // page file.
  ASSERT_EQ(import_into(root_), 0) << err_;

  // Every import commit holds its page file and nothing else.
  EXPECT_EQ(git({"log", "--format=", "--name-only", owners_head.substr(0, 40) + "..HEAD"}),
            "Beta.wiki\nAlpha.wiki\n");
  // The spool is still there, and excluded.
  EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=all"}), "A  notes.txt\n");
  // The work tree gets the text exactly as given, without a newline added.
  EXPECT_EQ(read_file(root_ + "/Alpha.wiki"), "alpha text");
  // The format string shapes ls-tree's lines like ls-files -s, so equality means the index holds
  // HEAD's mode and blob at stage 0 for both page files.
  EXPECT_EQ(git({"ls-files", "-s", "Alpha.wiki", "Beta.wiki"}),
            git({"ls-tree", "-r", "HEAD", "--format=%(objectmode) %(objectname) 0\t%(path)",
                 "Alpha.wiki", "Beta.wiki"}));
  EXPECT_EQ(read_file(root_ + "/.git/config"), config);
  // The import commits under the importer's identity, not the owner's from kOwner or from
  // user.email.
  EXPECT_EQ(git({"log", "-1", "--format=%cn <%ce>"}),
            "MediaWiki Importer <importer@wiki.invalid>\n");
}

// How the owner has touched Talk/Home.wiki before the import that would overwrite it.
enum class owner_change { modified, staged, deleted, untracked, ignored };

struct change_case {
  owner_change change;
  const char *message_end;
};

TEST_P(ExistingRepository, ALocalChangeAtAPagePathStopsTheImportBeforeAnyCommit) {
  const char *kChanged =
      " has local changes that the import would overwrite; "
      "commit, move or remove it first";
  const char *kUntracked =
      " is not tracked, and the import would overwrite it; "
      "move or remove it first";
  // Paths git tracks and that differ from HEAD get the local-changes message. A file git does not
  // track, whether or not .git/info/exclude ignores it, gets the untracked one.
  const change_case cases[] = {
      {owner_change::modified, kChanged},  {owner_change::staged, kChanged},
      {owner_change::deleted, kChanged},   {owner_change::untracked, kUntracked},
      {owner_change::ignored, kUntracked},
  };
  int n = 0;
  for (const change_case &c : cases) {
    SCOPED_TRACE(n);
    // Each case gets its own root, wiki0 to wiki4.
    root_ = tmp_ / ("wiki" + std::to_string(n++));
    const std::string file = root_ + "/Talk/Home.wiki";
    owned_repository();
    // An untracked or ignored file is placed before any import, so the first import itself must
    // stop. The other changes need a first import to make the file tracked.
    if (c.change == owner_change::untracked || c.change == owner_change::ignored) {
      if (c.change == owner_change::ignored) write_file(root_ + "/.git/info/exclude", "*.wiki\n");
      std::filesystem::create_directories(root_ + "/Talk");
      write_file(file, "the owner's own\n");
    } else {
      store_ = new_store(root_);
      page(1, 1, "Home");
      revision(1, 1, "20240101000000", "Ann", "first", "imported");
      ASSERT_EQ(import_into(root_), 0) << err_;
      if (c.change == owner_change::deleted) {
        std::filesystem::remove(file);
      } else {
        write_file(file, "the owner's own\n");
        if (c.change == owner_change::staged) git({"add", "Talk/Home.wiki"});
      }
    }
    const std::string before = head();
    // A fresh store whose revision 2 would rewrite Talk/Home.wiki.
    store_ = new_store(root_);
    page(1, 1, "Home");
    revision(2, 1, "20240102000000", "Bob", "second", "would overwrite");
    EXPECT_EQ(import_into(root_), -1);
    // The message starts with the file's full path and ends with the case's wording.
    EXPECT_EQ(std::string(err_), root_ + "/Talk/Home.wiki" + c.message_end);
    EXPECT_EQ(head(), before);
    // A deleted file leaves nothing to read back.
    if (c.change != owner_change::deleted) {
      EXPECT_EQ(read_file(file), "the owner's own\n");
    }
  }
}

struct obstacle_case {
  const char *name;
  std::function<void(const std::string &root)> arrange;  // in an owned repository
  int32_t ns;
  const char *title;
  // Compared after the root, or after "Cannot import into " and the root when it starts with a
  // colon.
  std::string message_end;  // after the root
};

// Writes bytes at path, creating parent directories, and commits the file as the owner.
void commit_owner_file(const std::string &root, const std::string &path,
                       const std::string &bytes = "the owner's\n") {
  std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
  write_file(root + "/" + path, bytes);
  testing_support::git_out(root, {"add", path});
  testing_support::git_out(root, {"commit", "-q", "-m", "owner's"}, kOwner);
}

// Whatever of the owner's stands where a page file or its directory would
// go stops the import before its first commit, and the owner's files stay.
TEST_P(ExistingRepository, WhatStandsInThePagesWayStopsTheImport) {
  const std::string kFirst = "; move or remove it first";
  const obstacle_case cases[] = {
      {"a tracked file where a directory goes",
       [](const std::string &root) { commit_owner_file(root, "Guide"); }, 0, "Guide/Start",
       "/Guide is a file, where the import needs a directory for Guide/Start.wiki" + kFirst},
      {"a tracked directory where the page goes",
       [](const std::string &root) { commit_owner_file(root, "Foo.wiki/x"); }, 0, "Foo",
       "/Foo.wiki is a directory, where the import needs a file for Foo.wiki" + kFirst},
      {"a tracked link at the page",
       [](const std::string &root) {
         // Bar.wiki is a link to README, so git records a link at the page's path.
         ASSERT_EQ(symlink("README", (root + "/Bar.wiki").c_str()), 0);
         testing_support::git_out(root, {"add", "Bar.wiki"});
         testing_support::git_out(root, {"commit", "-q", "-m", "link"}, kOwner);
       },
       0, "Bar",
       "/Bar.wiki is a symbolic link, where the import needs a file for Bar.wiki" + kFirst},
      {"an untracked file where a directory goes",
       [](const std::string &root) { write_file(root + "/Talk", "x"); }, 1, "Baz",
       "/Talk is a file, where the import needs a directory for Talk/Baz.wiki" + kFirst},
      {"a detached HEAD",
       [](const std::string &root) {
         // Leaves HEAD on the owner's commit, but with no branch.
         testing_support::git_out(root, {"checkout", "-q", "--detach"});
       },
       0, "Qux", ": its HEAD is detached; check out a branch first"},
      {"attributes that convert texts",
       [](const std::string &root) { commit_owner_file(root, ".gitattributes", "* text=auto\n"); },
       0, "Crlf",
       "/Crlf.wiki has the git attribute text (auto), which would change page texts on their "
       "way into git; import into a repository without it, or give page files -text -filter "
       "in its attributes"},
  };
  int n = 0;
  for (const obstacle_case &c : cases) {
    SCOPED_TRACE(c.name);
    root_ = tmp_ / ("wiki" + std::to_string(n++));
    owned_repository();
    c.arrange(root_);
    const std::string before = git({"rev-parse", "HEAD"});
    const std::string listing = git({"ls-files", "-s"});
    store_ = new_store(root_);
    page(1, c.ns, c.title);
    // A CRLF ending gives text=auto something to convert.
    revision(1, 1, "20240101000000", "Ann", "edit", "line\r\n");
    EXPECT_EQ(import_into(root_), -1);
    const std::string message = err_;
    // Colon-led endings concern the repository as a whole. The rest start with a path under the
    // root.
    if (c.message_end[0] == ':')
      EXPECT_EQ(message, "Cannot import into " + root_ + c.message_end);
    else
      EXPECT_EQ(message, root_ + c.message_end);
    // HEAD and the index listing are unchanged: nothing was committed or staged.
    EXPECT_EQ(git({"rev-parse", "HEAD"}), before);
    EXPECT_EQ(git({"ls-files", "-s"}), listing);
  }
}

// A later dump whose first revision of a page has its text hidden leaves
// the page's file as the earlier import wrote it.
TEST_P(ExistingRepository, AHiddenTextKeepsWhatAnEarlierImportWrote) {
  page(1, 0, "Kept");
  revision(1, 1, "20240101000000", "Ann", "first", "earlier text");
  ASSERT_EQ(import_into(root_), 0) << err_;

  store_ = new_store(root_);
  page(1, 0, "Kept");
  revision(2, 1, "20240102000000", "Bob", "hidden", "hidden text");
  // Revision 2's text is marked hidden after it is added.
  store_->revisions.back().deleted = kDeletedText;
  mw_export_settings settings;
  settings.engine = GetParam();
  // With hide_deleted the hidden text is left out, yet revision 2 still gets a commit, as the log
  // shows.
  settings.planning.hide_deleted = true;
  ASSERT_EQ(mw_git_export(store_.get(), root_.c_str(), nullptr, err_, sizeof err_, settings), 0)
      << err_;
  EXPECT_EQ(git({"log", "--format=%s"}), "hidden\nfirst\n");
  // Both HEAD's blob and the work tree keep revision 1's text.
  EXPECT_EQ(blob("HEAD", "Kept.wiki"), "earlier text");
  EXPECT_EQ(testing_support::read_file(root_ + "/Kept.wiki"), "earlier text");
}

// Instances are named BothEngines/ExistingRepository.<test>/Fast or /Commands.
INSTANTIATE_TEST_SUITE_P(BothEngines, ExistingRepository,
                         ::testing::Values(mw_engine::commands, mw_engine::fast),
                         [](const auto &info) {
                           return info.param == mw_engine::fast ? "Fast" : "Commands";
                         });

// A git in PATH that runs the real one, except that fast-import runs
// with fast_import_setup before it.
std::string wrapped_git(const std::string &dir, const std::string &fast_import_setup) {
  // command -v finds the real git while PATH is still unchanged. Only its first line is kept,
  // which drops the trailing newline.
  const std::string real = testing_support::run_command({"sh", "-c", "command -v git"}).out;
  const std::string script = dir + "/git";
  // The loop scans every argument, so fast-import is caught after any -C or -c options. When the
  // setup neither exits nor execs, the real git runs with the same arguments.
  write_file(script,
             "#!/bin/sh\n"
             "real='" +
                 real.substr(0, real.find('\n')) +
                 "'\n"
                 "for a in \"$@\"; do\n"
                 "  if [ \"$a\" = fast-import ]; then\n" +
                 fast_import_setup +
                 "  fi\n"
                 "done\n"
                 "exec \"$real\" \"$@\"\n");
  // Made executable so the shell can find it through PATH.
  chmod(script.c_str(), 0755);
  return script;
}

// Kills fast-import after it has read part of its stream.
std::string killing_git(const std::string &dir) {
  // The real fast-import reads a FIFO. Descriptor 3 holds its write end open, so fast-import never
  // sees end of input. Only 30000 bytes are passed on before SIGKILL, and 137 is 128+9, a death by
  // signal 9.
  return wrapped_git(dir, "    fifo=\"" + dir +
                              "/stream\"; rm -f \"$fifo\"; mkfifo \"$fifo\"\n"
                              "    \"$real\" \"$@\" < \"$fifo\" & pid=$!\n"
                              "    exec 3> \"$fifo\"\n"
                              "    head -c 30000 >&3\n"
                              "    kill -9 $pid; wait $pid; exit 137\n");
}

TEST_F(ExportTest, AFastImportKilledMidStreamLeavesTheBranchWhereItWas) {
  page(1, 0, "Kept");
  revision(1, 1, "20240101000000", "Ann", "first import", "kept text");
  ASSERT_EQ(export_to(root_, nullptr, mw_engine::fast), 0) << err_;
  const std::string before = git({"rev-parse", "HEAD"});

  store_ = new_store(root_);
  page(1, 0, "Kept");
  // Ids 2 to 59 give 58 texts of 2000 bytes, far past the 30000 bytes passed on. Even ids add
  // revisions to page 1, and odd ids to their own page.
  for (uint32_t id = 2; id < 60; ++id) {
    page(id, 0, "Page " + std::to_string(id));
    revision(id, id % 2 == 0 ? 1 : id, "20240102000000", "Bob", "more",
             std::string(2000, static_cast<char>('a' + id % 26)));
  }
  const std::string bin = tmp_ / "bin";
  std::filesystem::create_directories(bin);
  killing_git(bin);
  {
    // ScopedEnv restores PATH when the block ends, before the checks below run the real git.
    ScopedEnv path("PATH", bin + ":" + getenv("PATH"));
    EXPECT_EQ(export_to(root_, nullptr, mw_engine::fast), -1);
  }
  EXPECT_EQ(std::string(err_).rfind("git fast-import failed: ", 0), 0u) << err_;
  // Branch, page file and index are all as the first import left them.
  EXPECT_EQ(git({"rev-parse", "HEAD"}), before);
  EXPECT_EQ(read_file(root_ + "/Kept.wiki"), "kept text");
  EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=no"}), "");
  git({"fsck", "--strict", "--no-progress"});  // fails the test when not clean
}

// A fast-import that dies when asked for a commit's id (it cannot write
// its answers): the export names what fast-import said, not only that no
// answer came.
TEST_F(ExportTest, AFastImportThatDiesBeforeAnsweringIsReportedInItsOwnWords) {
  page(1, 0, "Kept");
  revision(1, 1, "20240101000000", "Ann", "first import", "kept text");
  ASSERT_EQ(export_to(root_, nullptr, mw_engine::fast), 0) << err_;
  const std::string before = git({"rev-parse", "HEAD"});
  store_ = new_store(root_);
  page(1, 0, "Kept");
  revision(1, 1, "20240101000000", "Ann", "first import", "kept text");
  revision(2, 1, "20240102000000", "Bob", "second", "more text");
  const std::string bin = tmp_ / "bin";
  std::filesystem::create_directories(bin);
  // The real git's descriptor 3 goes to /dev/full, where every write fails.
  wrapped_git(bin, "    exec \"$real\" \"$@\" 3>/dev/full\n");
  mw_export_settings settings;
  settings.engine = mw_engine::fast;
  settings.continues_branch = true;  // the update asks for the new head's id
  {
    ScopedEnv path("PATH", bin + ":" + getenv("PATH"));
    EXPECT_EQ(mw_git_export(store_.get(), root_.c_str(), nullptr, err_, sizeof err_, settings), -1);
  }
  // The message carries fast-import's own fatal line.
  EXPECT_EQ(std::string(err_).rfind("git fast-import failed: fatal: ", 0), 0u) << err_;
  EXPECT_EQ(git({"rev-parse", "HEAD"}), before);
}

}  // namespace
