// The options of a real migration, each through the tool as a script runs
// it: authors, branches, bare repositories, namespaces, extensions,
// standard input, verify and dry runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::path_exists;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The commit id comes back with git's trailing newline; callers only compare two such values with
// each other.
std::string head_of(const std::string &repo, const std::string &rev = "HEAD") {
  return git_out(repo, {"rev-parse", rev});
}

// "path\n" for every file of the tree at rev, sorted.
std::string files_at(const std::string &repo, const std::string &rev = "HEAD") {
  return git_out(repo, {"ls-tree", "-r", "--name-only", rev});
}

// The identity is given with -c so no user configuration is needed; the commit takes everything
// already staged, not only path.
void make_commit(const std::string &repo, const std::string &path, const std::string &text) {
  write_file(repo + "/" + path, text);
  git_out(repo, {"add", "--", path});
  git_out(repo, {"-c", "user.name=Owner", "-c", "user.email=owner@example.org", "commit", "-q",
                 "-m", "owner's change"});
}

TEST(AuthorsFileOption, MappedUsersGetTheirIdentityAsAuthorAndCommitterOthersKeepTheirs) {
  TempDir dir;
  // The file mixes a comment line, a blank line and a trailing '# 2 revisions' comment with the
  // entries, and the import must accept all of them; Zoë is mapped while Admin is not.
  write_file(dir / "authors.txt",
             "# the wiki's users\n"
             "\n"
             "Zoë Example = Zoë Q. Example <zoe@example.org>  # 2 revisions\n"
             "Nobody Here = Nobody <nobody@example.org>\n");
  const auto r = run_tool(
      {"import", "-q", "--authors-file", dir / "authors.txt", sample_dump(), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each commit prints as author|committer, so one log line shows both identities.
  const std::string log = git_out(dir / "wiki", {"log", "--format=%an <%ae>|%cn <%ce>"});
  // A mapped user gets the mapped identity on both sides of the bar, and the wiki's own name for
  // that user appears nowhere.
  EXPECT_TRUE(contains(log, "Zoë Q. Example <zoe@example.org>|Zoë Q. Example <zoe@example.org>\n"));
  EXPECT_FALSE(contains(log, "Zoë Example"));
  // Unmapped: the wiki's name, the importer as committer address.
  EXPECT_TRUE(contains(log, "Admin <Admin@wiki.invalid>|Admin <importer@wiki.invalid>\n"));
}

TEST(AuthorsFileOption, ALineThatDoesNotParseStopsTheImportBeforeAnythingIsWritten) {
  const struct {
    const char *file;
    const char *message;
  } cases[] = {
      {"Admin = Admin <a@example.org>\nAdmin Without Address\n",
       ":2: expected 'wiki user = Full Name <address>', found: Admin Without Address\n"},
      {"Admin = <a@example.org>\n", ":1: expected 'wiki user = Full Name <address>'"},
      {"Admin = A <a@example.org> trailing words\n", ":1: expected"},
      {"# ok\nAdmin = A <a@x>\n\nAdmin = B <b@x>\n", ":4: 'Admin' is mapped already, on line 2\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    write_file(dir / "authors.txt", c.file);
    const auto r =
        run_tool({"import", "--authors-file", dir / "authors.txt", sample_dump(), dir / "wiki"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    // The message reads 'tessel: ', then the authors file's path, then ':line: ' and the problem.
    EXPECT_TRUE(contains(r.err, "tessel: " + (dir / "authors.txt") + c.message));
    // No repository directory exists, so the authors file is read and checked before the import
    // makes anything.
    EXPECT_FALSE(path_exists(dir / "wiki"));
  }
}

TEST(AuthorsCommand, ListsTheUsersOfARealWikiMostRevisionsFirstReadyToEdit) {
  const std::string real = testing_support::real_world_dir();
  // The real-world dumps are optional; an empty directory name means they are absent and the test
  // is skipped.
  if (real.empty()) GTEST_SKIP() << "the real-world dumps are not beside the project";
  const std::string dump = real + "/mw1.39-history-gzip-texts.sql";
  const auto by_default = run_tool({"authors", dump});
  ASSERT_EQ(by_default.exit_code, 0) << by_default.err;
  // By default an address is the user name with spaces turned into underscores and non-ASCII
  // letters kept; users come most revisions first, and the count is singular for one revision.
  EXPECT_EQ(by_default.out,
            "Bob Smith = Bob Smith <Bob_Smith@wiki.invalid>  # 16 revisions\n"
            "Alice = Alice <Alice@wiki.invalid>  # 14 revisions\n"
            "Zoë Ünicode = Zoë Ünicode <Zoë_Ünicode@wiki.invalid>  # 14 revisions\n"
            "192.0.2.44 = 192.0.2.44 <192.0.2.44@wiki.invalid>  # 13 revisions\n"
            "MediaWiki default = MediaWiki default <MediaWiki_default@wiki.invalid>  # 1 "
            "revision\n");

  // The first rule, which repositories made before the choice keep.
  const auto r = run_tool({"authors", "--addresses=ascii", dump});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // With --addresses=ascii spaces and non-ASCII letters are dropped: 'Zoë Ünicode' loses the
  // space, 'ë' and 'Ü' and becomes 'Zonicode'.
  EXPECT_EQ(
      r.out,
      "Bob Smith = Bob Smith <BobSmith@wiki.invalid>  # 16 revisions\n"
      "Alice = Alice <Alice@wiki.invalid>  # 14 revisions\n"
      "Zoë Ünicode = Zoë Ünicode <Zonicode@wiki.invalid>  # 14 revisions\n"
      "192.0.2.44 = 192.0.2.44 <192.0.2.44@wiki.invalid>  # 13 revisions\n"
      "MediaWiki default = MediaWiki default <MediaWikidefault@wiki.invalid>  # 1 revision\n");

  // Handed back unchanged, the listing records the very same commits.
  TempDir dir;
  // The ascii listing is written out unchanged as an authors file, and both imports below use the
  // same ascii rule it was made with.
  write_file(dir / "authors.txt", r.out);
  ASSERT_EQ(run_tool({"import", "-q", "--addresses=ascii", dump, dir / "plain"}).exit_code, 0);
  const auto mapped = run_tool({"import", "-q", "--addresses=ascii", "--authors-file",
                                dir / "authors.txt", dump, dir / "mapped"});
  ASSERT_EQ(mapped.exit_code, 0) << mapped.err;
  const std::string authors = git_out(dir / "mapped", {"log", "--format=%an <%ae>"});
  // Equal author lines show that each listed entry maps its user to the identity the import gives
  // without any authors file.
  EXPECT_EQ(authors, git_out(dir / "plain", {"log", "--format=%an <%ae>"}));
}

TEST(AuthorsCommand, LeavesOutUsersHiddenByRevisionDeletionUnlessAsked) {
  // This fixture holds a revision by Mallory that revision deletion hides.
  const std::string losses = std::string(TESSEL_TEST_FIXTURES) + "/losses.sql";
  const auto hidden = run_tool({"authors", losses});
  ASSERT_EQ(hidden.exit_code, 0) << hidden.err;
  EXPECT_FALSE(contains(hidden.out, "Mallory"));
  const auto shown = run_tool({"authors", "--include-hidden", losses});
  // The leading newline makes the match start a line, and one that is not the first.
  EXPECT_TRUE(contains(shown.out, "\nMallory = Mallory <Mallory@wiki.invalid>  # 1 revision\n"));
}

TEST(BranchOption, ABranchNotCheckedOutLeavesTheOwnersWorkTreeAndIndexAlone) {
  TempDir dir;
  const std::string repo = dir / "repo";
  // The owner's repository, with one commit of its own on the checked-out branch.
  git_out(dir.path(), {"init", "-q", repo});
  make_commit(repo, "Main_Page.wiki", "the owner's own page\n");
  const std::string owners_head = head_of(repo);
  // Local changes at page paths: an unstaged edit, a staged file, an
  // untracked one.
  write_file(repo + "/Main_Page.wiki", "edited, not committed\n");
  write_file(repo + "/staged.txt", "staged\n");
  git_out(repo, {"add", "staged.txt"});
  write_file(repo + "/Mount_Etna.wiki", "untracked\n");
  // Status and the raw index bytes are taken before the import, so any change to either shows up
  // afterwards, even an index rewritten with the same entries.
  const std::string status = git_out(repo, {"status", "--porcelain", "--untracked-files=all"});
  const std::string index = read_file(repo + "/.git/index");

  // The branch wiki does not exist yet and is never checked out, so the import must build it from
  // commits alone.
  const auto r = run_tool({"import", "-q", "--branch", "wiki", sample_dump(), repo});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A new branch: the very history of an import into a new repository.
  ASSERT_EQ(run_tool({"import", "-q", sample_dump(), dir / "plain"}).exit_code, 0);
  // The branch head equals the head of a fresh repository, so the commit ids do not depend on the
  // repository imported into.
  EXPECT_EQ(head_of(repo, "wiki"), head_of(dir / "plain"));
  EXPECT_EQ(head_of(repo), owners_head);
  EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=all"}), status);
  EXPECT_EQ(read_file(repo + "/.git/index"), index);
  EXPECT_EQ(read_file(repo + "/Main_Page.wiki"), "edited, not committed\n");
  // Neither a temporary directory nor the Help/ page directory may appear in the owner's work
  // tree.
  EXPECT_FALSE(path_exists(repo + "/.tessel_tmp"));
  EXPECT_FALSE(path_exists(repo + "/Help"));

  // Run again, appending everything: the branch is continued, not replaced.
  const std::string first = head_of(repo, "wiki");
  ASSERT_EQ(
      run_tool({"import", "-q", "--no-skip", "--branch", "wiki", sample_dump(), repo}).exit_code,
      0);
  // wiki~N, with N the commit count of a plain import, must be the first run's tip: --no-skip
  // appended every revision again on top of it.
  EXPECT_EQ(head_of(repo, "wiki~" + std::to_string(commit_count(dir / "plain"))), first);
  // verify checks the branch it is told to, not the checked-out one.
  EXPECT_EQ(run_tool({"verify", "--branch", "wiki", sample_dump(), repo}).exit_code, 0);
}

TEST(BranchOption, TheCommandEngineRefusesABranchItCannotCheckOut) {
  // The command engine writes through the work tree, so a branch other than the checked-out one is
  // refused.
  TempDir dir;
  ASSERT_EQ(run_tool({"import", "-q", sample_dump(), dir / "wiki"}).exit_code, 0);
  const std::string before = head_of(dir / "wiki");
  const auto r = run_tool(
      {"import", "-q", "--engine=commands", "--branch", "other", sample_dump(), dir / "wiki"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, "--engine=commands writes only to the checked-out branch"));
  // rev-parse -q --verify exits 1 for a missing ref, so the refused branch was not created.
  EXPECT_EQ(testing_support::run_command(
                {"git", "-C", dir / "wiki", "rev-parse", "-q", "--verify", "refs/heads/other"})
                .exit_code,
            1);
  EXPECT_EQ(head_of(dir / "wiki"), before);

  // An invalid branch name is refused before the target directory is made.
  const auto bad = run_tool({"import", "--branch", "no..dots", sample_dump(), dir / "new"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "tessel: 'no..dots' is not a valid branch name\n");
  EXPECT_FALSE(path_exists(dir / "new"));
}

// Refused before anything is made: no directory, no repository left behind
// for the user to clean up, and no dump read in vain (a missing one is not
// even noticed).
TEST(BranchOption, TheCommandEngineRefusesBeforeMakingAnything) {
  TempDir dir;
  // The branch git init checks out here.
  std::string initial =
      testing_support::run_command({"git", "-C", "/", "config", "--get", "init.defaultBranch"}).out;
  initial = initial.empty() ? std::string("master") : initial.substr(0, initial.find('\n'));
  // Any name other than the initial branch will do; 'another' is used only if the initial one is
  // 'elsewhere'.
  const std::string other = initial == "elsewhere" ? "another" : "elsewhere";
  // The dump does not exist, yet the error concerns the branch, so the branch check comes before
  // the dump is opened.
  const auto fresh = run_tool({"import", "-q", "--engine=commands", "--branch", other,
                               dir / "missing.sql", dir / "new/wiki"});
  EXPECT_EQ(fresh.exit_code, 1);
  EXPECT_TRUE(contains(fresh.err, "--engine=commands writes only to the checked-out branch"));
  EXPECT_TRUE(contains(fresh.err, "is no repository yet")) << fresh.err;
  EXPECT_FALSE(path_exists(dir / "new"));

  const std::string bare = dir / "bare.git";
  git_out(dir.path(), {"init", "-q", "--bare", bare});
  // A bare repository has no work tree for the command engine; the message points to the fast
  // engine, and no temporary directory is left in the repository.
  const auto in_bare = run_tool({"import", "-q", "--engine=commands", dir / "missing.sql", bare});
  EXPECT_EQ(in_bare.exit_code, 1);
  EXPECT_EQ(in_bare.err, "tessel: --engine=commands needs a work tree, and " + bare +
                             " is a bare repository; use the fast engine\n");
  EXPECT_FALSE(path_exists(bare + "/.tessel_tmp"));

  // The branch a new repository gets is no refusal.
  const auto named = run_tool(
      {"import", "-q", "--engine=commands", "--branch", initial, sample_dump(), dir / "named"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
}

// Moving a branch another work tree has checked out would leave that work
// tree behind its own branch.
TEST(BranchOption, ABranchCheckedOutInAnotherWorkTreeIsRefused) {
  TempDir dir;
  const std::string repo = dir / "repo";
  git_out(dir.path(), {"init", "-q", repo});
  make_commit(repo, "README.md", "the owner's\n");
  // worktree add creates branch wiki and checks it out in dir/other, while repo stays on its own
  // branch.
  git_out(repo, {"worktree", "add", "-q", "-b", "wiki", dir / "other"});
  const std::string before = head_of(repo, "wiki");
  const auto r = run_tool({"import", "-q", "--branch", "wiki", sample_dump(), repo});
  EXPECT_EQ(r.exit_code, 1);
  // The error names the other work tree, and the branch tip has not moved.
  EXPECT_TRUE(contains(r.err, "branch wiki: it is checked out in " + (dir / "other")));
  EXPECT_EQ(head_of(repo, "wiki"), before);
  // From that work tree it is the checked-out branch, and is written.
  const auto there = run_tool({"import", "-q", "--branch", "wiki", sample_dump(), dir / "other"});
  EXPECT_EQ(there.exit_code, 0) << there.err;
  // Run from that work tree, the page files land in it, as for any checked-out branch.
  EXPECT_TRUE(path_exists(dir / "other/Main_Page.wiki"));
}

TEST(BareRepository, IsWrittenWithoutAWorkTreeAndGivesTheSameCommits) {
  TempDir dir;
  git_out(dir.path(), {"init", "-q", "--bare", dir / "wiki.git"});
  // The bare repository is written through objects and refs alone, and its head must match a plain
  // import's.
  const auto r = run_tool({"import", "-q", sample_dump(), dir / "wiki.git"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(run_tool({"import", "-q", sample_dump(), dir / "plain"}).exit_code, 0);
  EXPECT_EQ(head_of(dir / "wiki.git"), head_of(dir / "plain"));
  EXPECT_EQ(git_out(dir / "wiki.git", {"rev-parse", "--is-bare-repository"}), "true\n");
  // None of these may appear in the bare repository: a temporary or spool directory, a page file
  // or an index.
  for (const char *made : {"/.tessel_tmp", "/tessel-spool", "/Main_Page.wiki", "/index"})
    EXPECT_FALSE(path_exists(dir / "wiki.git" + made)) << made;
  EXPECT_EQ(run_tool({"verify", sample_dump(), dir / "wiki.git"}).exit_code, 0);
  // The command engine still refuses a bare repository, with exit code 1.
  EXPECT_EQ(
      run_tool({"import", "-q", "--engine=commands", sample_dump(), dir / "wiki.git"}).exit_code,
      1);
}

TEST(NamespacesOption, OnlyTheChosenNamespacesAreImportedAndTheRestIsCounted) {
  TempDir dir;
  // The list takes a number and a lowercase name, with a space after the comma.
  const auto r = run_tool({"import", "--namespaces", "0, help", sample_dump(), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Only the main namespace and Help remain; the Talk and Category files are absent.
  EXPECT_EQ(files_at(dir / "wiki"), "Help/How_to_edit.wiki\nMain_Page.wiki\nMount_Etna.wiki\n");
  // Talk (2 pages) and Category (1 page) are left out with their revisions.
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex("\n  left out by --namespaces: 3 pages, [1-9][0-9]* revisions\n")))
      << r.out;
  // Every namespace of the sample, named by a mix of numbers and names with Category given twice
  // (as 14 and by name), must give the same head as an import with no filter.
  const auto all = run_tool(
      {"import", "-q", "--namespaces", "Main,Talk,Help,14,Category", sample_dump(), dir / "all"});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  ASSERT_EQ(run_tool({"import", "-q", sample_dump(), dir / "plain"}).exit_code, 0);
  EXPECT_EQ(head_of(dir / "all"), head_of(dir / "plain"));

  // An unknown namespace name exits with 2 rather than 1, and nothing is created.
  const auto wrong = run_tool({"import", "--namespaces", "0,Portal", sample_dump(), dir / "x"});
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_TRUE(contains(wrong.err, "'Portal' is neither a number nor a namespace name"));
  EXPECT_FALSE(path_exists(dir / "x"));
}

TEST(ExtensionOption, MediaWikiExtensionNamesEveryPageFileAndVerifyFollowsIt) {
  TempDir dir;
  // '.mediawiki' replaces the '.wiki' ending on every page file, subpages included.
  ASSERT_EQ(run_tool({"import", "-q", "--extension", ".mediawiki", sample_dump(), dir / "wiki"})
                .exit_code,
            0);
  EXPECT_EQ(
      files_at(dir / "wiki"),
      "Category/Volcanoes.mediawiki\nHelp/How_to_edit.mediawiki\nMain_Page.mediawiki\n"
      "Mount_Etna.mediawiki\nTalk/Main_Page.mediawiki\nTalk/Mount_Etna/Archive_1.mediawiki\n");
  // verify accepts the extension without its leading dot.
  EXPECT_EQ(run_tool({"verify", "--extension=mediawiki", sample_dump(), dir / "wiki"}).exit_code,
            0);
  // Without the option verify takes the extension the import recorded; with
  // another it says that the repository was imported otherwise.
  EXPECT_EQ(run_tool({"verify", sample_dump(), dir / "wiki"}).exit_code, 0);
  // A different extension exits with 1; the report names both extensions and lists the '.wiki'
  // files as missing.
  const auto wrong = run_tool({"verify", "--extension=.wiki", sample_dump(), dir / "wiki"});
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_TRUE(contains(wrong.out,
                       "it was imported with --extension=.mediawiki, and verify asks "
                       "for --extension=.wiki"));
  EXPECT_TRUE(contains(wrong.out, "Main_Page.wiki: missing;"));
}

TEST(VerifyCommand, FollowsTheLayoutOfTheImport) {
  TempDir dir;
  // For a sharded import, verify passes whether told the same layout or none, since it reads the
  // recorded layout.
  ASSERT_EQ(run_tool({"import", "-q", "--layout=sharded", sample_dump(), dir / "wiki"}).exit_code,
            0);
  EXPECT_EQ(run_tool({"verify", "--layout=sharded", sample_dump(), dir / "wiki"}).exit_code, 0);
  EXPECT_EQ(run_tool({"verify", sample_dump(), dir / "wiki"}).exit_code, 0);
  // Asking for flat makes verify look at flat paths, where Main_Page.wiki does not exist.
  const auto flat = run_tool({"verify", "--layout=flat", sample_dump(), dir / "wiki"});
  EXPECT_EQ(flat.exit_code, 1);
  EXPECT_TRUE(contains(flat.out, "Main_Page.wiki: missing;"));
  // The dry run reports the chosen layout.
  const auto dry = run_tool({"import", "--dry-run", "--layout=sharded", sample_dump(), dir / "x"});
  EXPECT_TRUE(contains(dry.out, "\n  layout:      sharded, "));
}

TEST(StandardInput, GivesTheCommitsOfTheFileWhetherPlainOrCompressed) {
  TempDir dir;
  // The import from the file is the reference that both piped imports must match.
  ASSERT_EQ(run_tool({"import", "-q", sample_dump(), dir / "file"}).exit_code, 0);
  const std::string plain = read_file(sample_dump());
  // gzip -c writes the compressed sample to stdout, which becomes the second input.
  const std::string gzipped = testing_support::run_command({"gzip", "-c", sample_dump()}).out;
  ASSERT_FALSE(gzipped.empty());
  for (const std::string *input : {&plain, &gzipped}) {
    TempDir out;
    // '-' reads the dump from standard input; --progress=plain makes the run print the progress
    // lines checked below.
    const auto r = testing_support::run_command_with_input(
        {tool_path(), "import", "--progress=plain", "-", out / "wiki"}, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(head_of(out / "wiki"), head_of(dir / "file"));
    EXPECT_TRUE(contains(r.out, "Imported standard input into " + (out / "wiki") + "\n"));
    // A pipe has no size: bytes read, no total.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("^\\[[0-9]+s\\] Reading [0-9.]+ kB( |\n)")))
        << r.err;
    // The first stderr line must be a progress line with seconds and kilobytes read, and no line
    // may give a total.
    EXPECT_FALSE(std::regex_search(r.err, std::regex("Reading [^\n]* of "))) << r.err;
  }
  // Input that is no dump is refused with exit code 1, and the target directory is not made.
  const std::string garbage = "not a dump at all";
  const auto refused =
      testing_support::run_command_with_input({tool_path(), "import", "-", dir / "none"}, &garbage);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "tessel: standard input holds no MediaWiki page or revision rows\n");
  EXPECT_FALSE(path_exists(dir / "none"));
}

// The format, like the compression, is told from the first bytes of the
// pipe: a compressed XML export through standard input gives its file's
// commits, which verify accepts.
TEST(StandardInput, ACompressedXmlExportGivesTheCommitsOfItsFile) {
  const std::string real = testing_support::real_world_dir();
  if (real.empty()) GTEST_SKIP() << "the real-world dumps are not beside the project";
  const std::string xml = real + "/mw1.39-history-gzip-texts.xml";
  TempDir dir;
  ASSERT_EQ(run_tool({"import", "-q", xml, dir / "file"}).exit_code, 0);
  // The XML export is compressed into memory and then fed through standard input.
  const std::string gzipped = testing_support::run_command({"gzip", "-c", xml}).out;
  ASSERT_FALSE(gzipped.empty());
  const auto r = testing_support::run_command_with_input(
      {tool_path(), "import", "-q", "-", dir / "piped"}, &gzipped);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(head_of(dir / "piped"), head_of(dir / "file"));
  // verify reads the same compressed bytes from standard input and accepts the piped import.
  EXPECT_EQ(
      testing_support::run_command_with_input({tool_path(), "verify", "-", dir / "piped"}, &gzipped)
          .exit_code,
      0);
}

TEST(VerifyCommand, PassesOnAFreshImportAndNamesThePageWhoseFileChanged) {
  TempDir dir;
  const std::string wiki = dir / "wiki";
  ASSERT_EQ(run_tool({"import", "-q", sample_dump(), wiki}).exit_code, 0);
  auto r = run_tool({"verify", sample_dump(), wiki});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // sample_total gives the sample's revision count, which must appear as both the count found and
  // the total.
  const std::string revisions = std::to_string(sample_total("total_revisions"));
  EXPECT_TRUE(
      contains(r.out, "  revisions:   " + revisions + " of " + revisions + " have their commit"));
  EXPECT_TRUE(contains(r.out, "\nEverything matches.\n"));

  // Two commits after the import: one changes a page file and one adds a file that is no page;
  // only the first may be reported.
  make_commit(wiki, "Mount_Etna.wiki", "vandalised\n");
  make_commit(wiki, "README.md", "not a page: not looked at\n");
  r = run_tool({"verify", sample_dump(), wiki});
  EXPECT_EQ(r.exit_code, 1);
  // The pattern ends with $, so the single difference is the last line of the report and README.md
  // is not listed.
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex("\n1 difference:\n  Mount_Etna.wiki: the text differs; it should hold "
                        "revision [0-9]+ of \"Mount_Etna\"\n$")))
      << r.out;

  // Removing a page file adds a second difference, reported as missing.
  git_out(wiki, {"rm", "-q", "Help/How_to_edit.wiki"});
  git_out(wiki, {"-c", "user.name=O", "-c", "user.email=o@x", "commit", "-q", "-m", "rm"});
  r = run_tool({"verify", sample_dump(), wiki});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.out, "\n2 differences:\n"));
  EXPECT_TRUE(contains(r.out, "\n  Help/How_to_edit.wiki: missing; it should hold revision "));
}

TEST(VerifyCommand, FindsRevisionsWithoutTheirCommitAndRefusesWhatIsNoRepository) {
  TempDir dir;
  const std::string wiki = dir / "wiki";
  // Only the articles were imported, as the record says.
  ASSERT_EQ(run_tool({"import", "-q", "--namespaces=0", sample_dump(), wiki}).exit_code, 0);
  EXPECT_EQ(run_tool({"verify", sample_dump(), wiki}).exit_code, 0);
  EXPECT_EQ(run_tool({"verify", "--namespaces=0", sample_dump(), wiki}).exit_code, 0);
  // A revision whose note is gone has no commit the notes show.
  const std::string noted = git_out(wiki, {"notes", "--ref=tessel", "list"});
  const std::string first_noted =
      noted.substr(noted.find(' ') + 1, noted.find('\n') - noted.find(' ') - 1);
  // With that note removed, its revision has no noted commit and verify fails.
  git_out(wiki, {"notes", "--ref=tessel", "remove", first_noted});
  auto r = run_tool({"verify", sample_dump(), wiki});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.out, " has no commit noted on refs/notes/tessel\n")) << r.out;

  // The command engine notes its commits as the fast engine does.
  ASSERT_EQ(
      run_tool({"import", "-q", "--engine=commands", sample_dump(), dir / "commands"}).exit_code,
      0);
  r = run_tool({"verify", sample_dump(), dir / "commands"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // 8 of 8: the command engine's import noted each revision of the sample.
  EXPECT_TRUE(contains(r.out, "  revisions:   8 of 8 have their commit"));
  // Without notes only the files are checked, and that is no match.
  ASSERT_EQ(testing_support::run_command(
                {"git", "-C", dir / "commands", "update-ref", "-d", "refs/notes/tessel"})
                .exit_code,
            0);
  r = run_tool({"verify", sample_dump(), dir / "commands"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "  revisions:   not checked:"));
  EXPECT_TRUE(contains(r.out, "  page files:  6 of 6 hold the dump's latest text\n"));

  // A directory inside the repository is not the repository itself, and verify refuses it.
  std::filesystem::create_directories(wiki + "/Talk/inner");
  r = run_tool({"verify", sample_dump(), wiki + "/Talk/inner"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tessel: " + wiki + "/Talk/inner is not a git repository\n");
}

TEST(DryRun, TellsWhatTheImportWouldDoAndWritesNothing) {
  TempDir dir;
  // The target's parent does not exist; the dry run reports a new repository, one page renamed for
  // a clashing file name and one revision with hidden fields.
  auto r = run_tool(
      {"import", "--dry-run", std::string(TESSEL_TEST_FIXTURES) + "/losses.sql", dir / "new/wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\n  into:        a new repository\n"));
  EXPECT_TRUE(contains(r.out, "\n  pages renamed because another page has their file name: 1\n"));
  EXPECT_TRUE(contains(r.out, "\n  revisions with hidden fields: 1 (left out;"));
  EXPECT_TRUE(contains(r.out, "\nNothing was written.\n"));
  EXPECT_FALSE(path_exists(dir / "new"));

  ASSERT_EQ(run_tool({"import", "-q", sample_dump(), dir / "wiki"}).exit_code, 0);
  // The object counts and the full ref list are taken before the dry run and compared after it, so
  // any object or ref written would show.
  const std::string objects = git_out(dir / "wiki", {"count-objects", "-v"});
  const std::string refs = git_out(dir / "wiki", {"show-ref"});
  r = run_tool(
      {"import", "--dry-run", "--namespaces=Help", "--branch=other", sample_dump(), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // One page and its revisions would be added, the Help namespace holding a single page.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  pages: +1\n  revisions: +[0-9]+\n")));
  EXPECT_TRUE(contains(r.out, "\n  into:        branch other (not checked out"));
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  texts: +[0-9.]+ [kM]?B \\(")));
  EXPECT_EQ(git_out(dir / "wiki", {"count-objects", "-v"}), objects);
  EXPECT_EQ(git_out(dir / "wiki", {"show-ref"}), refs);
}

TEST(HelpCommand, PrintsWhatHelpPrints) {
  for (const char *command : {"", "inspect", "import", "authors", "verify"}) {
    SCOPED_TRACE(command);
    // 'help X' and 'X --help' must print the same text; for the empty command that is bare 'help'
    // against '--help'.
    std::vector<std::string> help = {"help"}, dashes;
    if (*command != '\0') {
      help.push_back(command);
      dashes.push_back(command);
    }
    dashes.push_back("--help");
    const auto a = run_tool(help);
    const auto b = run_tool(dashes);
    EXPECT_EQ(a.exit_code, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_FALSE(a.out.empty());
  }
  // A misspelt command after help exits with 2 and is named in the error.
  const auto r = run_tool({"help", "imprt"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.err, "unknown command 'imprt'"));
}

}  // namespace
