// The import as seen from a script: standard output and error are files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mw_plan/git_names.h"

#include "support/dump_shapes.h"
#include "support/test_support.h"
#include "tessel.h"
#include "tessel/summary.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::TempDir;

// The number after "NAME:" on a line of the summary, or -1.
long summary_figure(const std::string &summary, const std::string &name) {
  // Matches a whole summary line: a newline, two spaces, the name, a colon, spaces, digits with
  // commas, an optional note in parentheses, and a newline. For "\n  revisions: 1,234 (x)\n" it
  // returns 1234.
  std::smatch m;
  // The name is spliced into the pattern as it stands, so callers pass names without regex
  // metacharacters.
  if (!std::regex_search(summary, m, std::regex("\n  " + name + ": +([0-9,]+)( \\([^\n]*\\))?\n")))
    return -1;
  std::string digits = m[1];
  // The thousands separators are removed, because stol would stop at the first comma.
  std::erase(digits, ',');
  return std::stol(digits);
}

TEST(ImportCommand, ImportsAndSummarisesWhatItCommitted) {
  TempDir dir;
  // The parent directory does not exist beforehand, so the import must create both levels.
  const std::string wiki = dir / "nested/wiki";
  const auto r = run_tool({"import", sample_dump(), wiki});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // not a terminal: no progress
  // This is a prefix test: the output must open with the "Imported" line.
  EXPECT_EQ(r.out.rfind("Imported " + sample_dump() + " into " + wiki + "\n", 0), 0u) << r.out;
  EXPECT_EQ(summary_figure(r.out, "pages"), sample_total("total_pages"));
  EXPECT_EQ(summary_figure(r.out, "revisions"), sample_total("total_revisions"));
  EXPECT_EQ(summary_figure(r.out, "commits"), commit_count(wiki));
  // The log lists one hash per line for each commit whose message starts with "Initialize ", so
  // counting newlines counts those commits.
  const std::string initialize =
      testing_support::git_out(wiki, {"log", "--format=%H", "--grep=^Initialize "});
  const long initialized = std::count(initialize.begin(), initialize.end(), '\n');
  ASSERT_GT(initialized, 0) << "the sample has a page without revisions";
  // The summary's commits line must equal what commits_line builds from the repository's own
  // commit count and its Initialize commits.
  EXPECT_TRUE(contains(r.out, "\n" + commits_line(commit_count(wiki), initialized)));
  EXPECT_TRUE(contains(r.out, "\"Initialize\" commit")) << r.out;
  // The pattern is anchored with $, so the time and rate lines must be the last of the output,
  // with nothing after them.
  EXPECT_TRUE(std::regex_search(
      r.out,
      std::regex(
          "\n  time taken: +[0-9.]+ s\n  rate: +[0-9,]+ commits(/s| in no measurable time)\n$")))
      << r.out;  // a clean import: no line about anything lost
}

// The fast engine is the default and notes each revision commit; the
// command engine records the very same commits, without notes.
TEST(ImportCommand, BothEnginesGiveTheSameCommitsAndTheSameNotes) {
  TempDir dir;
  const auto fast = run_tool({"import", sample_dump(), dir / "fast"});
  ASSERT_EQ(fast.exit_code, 0) << fast.err;
  const auto commands = run_tool({"import", "--engine=commands", sample_dump(), dir / "commands"});
  ASSERT_EQ(commands.exit_code, 0) << commands.err;
  // Equal HEAD hashes mean identical commits, down to authors, times and messages, all the way
  // back.
  EXPECT_EQ(testing_support::git_out(dir / "fast", {"rev-parse", "HEAD"}),
            testing_support::git_out(dir / "commands", {"rev-parse", "HEAD"}));
  // The last revision commit comes before the "Initialize" commits.
  const std::string last_revision = testing_support::git_out(
      dir / "fast", {"log", "-1", "--format=%H", "--grep=^Initialize", "--invert-grep"});
  EXPECT_EQ(testing_support::git_out(
                dir / "fast", {"notes", "--ref=tessel", "show", last_revision.substr(0, 40)}),
            "mediawiki-revision: 8\nmediawiki-page: 5\n");
  // The notes ref must resolve to the same commit in both repositories.
  EXPECT_EQ(testing_support::git_out(dir / "fast", {"rev-parse", "refs/notes/tessel"}),
            testing_support::git_out(dir / "commands", {"rev-parse", "refs/notes/tessel"}));
}

TEST(ImportCommand, SummaryCountsTextsThatCouldNotBeDecoded) {
  TempDir dir;
  std::string dump = testing_support::read_file(sample_dump());
  const std::string plain_last_text = "----','utf-8');";
  // Finds the first occurrence of this text row ending with the plain 'utf-8' flags.
  const size_t at = dump.find(plain_last_text);
  ASSERT_NE(at, std::string::npos);
  // Flagged as compressed, but the bytes are not DEFLATE data.
  dump.replace(at, plain_last_text.size(), "----','utf-8,gzip');");
  testing_support::write_file(dir / "dump.sql", dump);
  const auto r = run_tool({"import", dir / "dump.sql", dir / "wiki"});
  // A text that cannot be decoded does not fail the import. It is counted in the summary instead.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\n  texts that could not be decoded: 1 ("));
}

TEST(ImportCommand, QuietPrintsNothingButStillImports) {
  TempDir dir;
  // --quiet wins even over --progress=tty, which asks for terminal progress.
  const auto r = run_tool({"import", "--quiet", "--progress=tty", sample_dump(), dir / "wiki"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // The repository is still built when nothing is printed.
  EXPECT_GT(commit_count(dir / "wiki"), 0);
}

TEST(ImportCommand, PlainProgressIsWholeLinesWithoutTerminalControls) {
  TempDir dir;
  const auto r = run_tool({"import", "--progress=plain", sample_dump(), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each line begins with the time since the import began.
  EXPECT_TRUE(
      std::regex_search(r.err, std::regex("^\\[[0-9]+s\\] Reading ([0-9.]+ kB) of \\1 \\(100%\\)")))
      << r.err;
  // The revision count starts with a whole line at 0 of the dump's total revisions.
  EXPECT_TRUE(std::regex_search(
      r.err, std::regex("\n\\[[0-9]+s\\] Revision 0 of " +
                        std::to_string(sample_total("total_revisions")) + " \\(0%\\)\n")))
      << r.err;
  EXPECT_EQ(r.err.back(), '\n');
  // No carriage return or escape byte may appear: plain progress never rewrites a line or colours
  // text.
  EXPECT_EQ(r.err.find_first_of("\r\033"), std::string::npos) << r.err;
  EXPECT_TRUE(contains(r.out, "Imported "));
}

struct failure_case {
  std::vector<std::string> args;  // after "import"; D stands for the test's directory
  std::string message;            // after "tessel: "
};

// Each failure names its subject and the system's reason.
TEST(ImportCommand, FailuresSayWhatFailedAndWhy) {
  TempDir dir;
  // An empty regular file named "file" makes any path below it impossible, which gives "Not a
  // directory".
  testing_support::write_file(dir / "file", "");
  const std::string d = dir.path();
  const failure_case cases[] = {
      {{d + "/missing.sql", d + "/wiki"},
       "Cannot open " + d + "/missing.sql: No such file or directory"},
      {{d, d + "/wiki"}, d + " is a directory"},
      {{sample_dump(), d + "/file/wiki"},
       "Cannot create " + d + "/file/wiki/.tessel_tmp: Not a directory"},
      {{"--schema", d + "/none.sql", sample_dump(), d + "/wiki"},
       "Cannot open " + d + "/none.sql: No such file or directory"},
  };
  // Each case's arguments are put after "import". Standard error must hold exactly the one message
  // line.
  for (const failure_case &c : cases) {
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run_tool(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");  // no summary
    EXPECT_EQ(r.err, "tessel: " + c.message + "\n");
  }
  // The library keeps its own wording.
  EXPECT_EQ(tessel_import_file((d + "/missing.sql").c_str(), (d + "/wiki").c_str(), nullptr), -1);
  EXPECT_EQ(std::string(tessel_last_error()), "Failed to open SQL file: " + d + "/missing.sql");
}

// TESSEL_TEST_FIXTURES is a macro given at build time, not a variable read at run time.
std::string fixture(const std::string &name) {
  return std::string(TESSEL_TEST_FIXTURES) + "/" + name;
}

// Every object of the repository, as git cat-file shows it.
std::string all_objects(const std::string &repo) {
  // --batch-all-objects with --batch prints every object in the store, reachable or not. A string
  // absent from this output is absent from the repository's objects.
  return testing_support::git_out(repo, {"cat-file", "--batch-all-objects", "--batch"});
}

TEST(ImportCommand, WhatTheHistoryLacksOrRenamesIsToldLineByLine) {
  // Both engines are run, each into a fresh directory, and must report the same losses.
  for (const char *engine : {"--engine=fast", "--engine=commands"}) {
    SCOPED_TRACE(engine);
    TempDir dir;
    const auto r = run_tool({"import", engine, fixture("losses.sql"), dir / "wiki"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Each expected text begins and ends with a newline, so it must appear as whole lines of the
    // summary.
    for (const char *line :
         {"\n  texts not in the dump: 1 (those revisions are committed as empty files)\n",
          "\n  users not in the dump: 1 revisions name an actor row the dump lacks (dump the "
          "actor and comment tables too)\n",
          "\n  comments not in the dump: 1 revisions name a comment row the dump lacks (dump "
          "the actor and comment tables too)\n",
          "\n  pages renamed because another page has their file name: 1\n"
          "    Ze_ta (page 2) -> Ze_ta~2.wiki\n",
          "\n  page files that differ from another only in letter case: 1 (they clash on "
          "macOS and Windows)\n",
          "\n  revisions with hidden fields: 1 (left out; --include-hidden imports them)\n"})
      EXPECT_TRUE(contains(r.out, line)) << line << "\nnot in:\n" << r.out;

    // Both pages keep their own history.
    const std::string wiki = dir / "wiki";
    EXPECT_EQ(testing_support::read_file(wiki + "/Ze_ta.wiki"), "zeta one");
    // The page whose file name was taken keeps its own history under the ~2 name.
    EXPECT_EQ(testing_support::read_file(wiki + "/Ze_ta~2.wiki"), "zeta two");
    // The hidden revision is recorded, without what was hidden, anywhere.
    const std::string log = testing_support::git_out(wiki, {"log", "--format=%an <%ae>|%s"});
    EXPECT_TRUE(contains(
        log, "\n(username removed) <usernameremoved@wiki.invalid>|(edit summary removed)\n"))
        << log;
    // The file holds the text of a visible revision; the hidden text was never written.
    EXPECT_EQ(testing_support::read_file(wiki + "/Hidden.wiki"), "clean text");
    const std::string objects = all_objects(wiki);
    // None of the hidden author, summary or text may appear in any object, not even in an
    // unreachable one.
    for (const char *hidden : {"SECRET", "secret summary", "Mallory"})
      EXPECT_FALSE(contains(objects, hidden)) << hidden;
  }
}

TEST(ImportCommand, IncludeHiddenImportsWhatRevisionDeletionHid) {
  TempDir dir;
  const auto r = run_tool({"import", "--include-hidden", fixture("losses.sql"), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(
      contains(r.out, "\n  revisions with hidden fields: 1 (imported, as --include-hidden asks)\n"))
      << r.out;
  // The last commit touching Hidden.wiki carries the author and summary that revision deletion had
  // hidden.
  EXPECT_EQ(
      testing_support::git_out(dir / "wiki", {"log", "-1", "--format=%an|%s", "--", "Hidden.wiki"}),
      "Mallory|secret summary\n");  // this time the commit changes the file
  EXPECT_EQ(testing_support::read_file(dir / "wiki/Hidden.wiki"), "SECRET TEXT");
}

// A dump cut short used to import as far as it went, with exit 0.
TEST(ImportCommand, ACutDumpIsRefusedAndInspectionWarnsOfIt) {
  TempDir dir;
  const std::string whole = testing_support::read_file(sample_dump());
  // The cut keeps 8 bytes from the start of the match, "(5,'== M", so the file ends in the middle
  // of a row of the text table.
  const std::string cut = whole.substr(0, whole.find("(5,'== Mount Etna") + 8);
  testing_support::write_file(dir / "cut.sql", cut);
  // The byte offset in the message equals the cut file's length, which is where reading stopped.
  const std::string told = (dir / "cut.sql") +
                           " ends inside an INSERT statement for table `text` at byte " +
                           std::to_string(cut.size()) + ": the file looks cut short";

  auto r = run_tool({"import", dir / "cut.sql", dir / "wiki"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tessel: " + told + "\n");
  // A refused import leaves no target directory behind.
  EXPECT_FALSE(testing_support::path_exists(dir / "wiki"));

  // Inspection still reports what it read, exits 0, and turns the same message into a warning.
  r = run_tool({"inspect", dir / "cut.sql"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "tessel: warning: " + told + "\n");
  EXPECT_TRUE(contains(r.out, "\"total_pages\": 6")) << r.out;

  // Whole statements, but no completion line: refused, unless the import
  // is told to take it as it is; then a warning.
  testing_support::write_file(dir / "unfinished.sql",
                              whole.substr(0, whole.find("-- Dump completed")));
  r = run_tool({"import", dir / "unfinished.sql", dir / "wiki"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, "looks incomplete (no 'Dump completed' line"));
  EXPECT_FALSE(testing_support::path_exists(dir / "wiki"));
  r = run_tool({"import", "--allow-incomplete", dir / "unfinished.sql", dir / "wiki"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "tessel: warning: no 'Dump completed' line: the dump may be incomplete\n");
  // Even with the completion line missing, the import commits all nine commits of the sample.
  EXPECT_EQ(commit_count(dir / "wiki"), 9);
}

// Random bytes, an empty file or another database's dump used to become an
// empty repository, reported as a success.
TEST(ImportCommand, AFileThatIsNoMediaWikiDumpIsRefusedAndLeavesNothing) {
  // The inputs are an empty file, a PNG header with random bytes, and a MySQL dump of an unrelated
  // table. The length 26 is given because the literal holds NUL bytes, which would otherwise end
  // the string early.
  const std::string inputs[] = {
      "",
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe random bytes", 26),
      "-- MySQL dump 10.13\nCREATE TABLE `orders` (`id` int);\n"
      "INSERT INTO `orders` VALUES (1),(2);\n-- Dump completed on 2024-01-01 00:00:00\n",
  };
  for (const std::string &input : inputs) {
    // SCOPED_TRACE prints the input with any failure, so the failing input can be told apart.
    SCOPED_TRACE(input);
    TempDir dir;
    testing_support::write_file(dir / "dump.sql", input);
    const auto r = run_tool({"import", dir / "dump.sql", dir / "new/wiki"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tessel: " + (dir / "dump.sql") + " holds no MediaWiki page or revision rows\n");
    // Even the missing parent "new" must not be left behind.
    EXPECT_FALSE(testing_support::path_exists(dir / "new"));

    // An existing directory stays, without a work directory or repository.
    std::filesystem::create_directories(dir / "kept");
    EXPECT_EQ(run_tool({"import", dir / "dump.sql", dir / "kept"}).exit_code, 1);
    // A directory that existed before the import is kept, but nothing is created inside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "kept"));
  }
}

TEST(ImportCommand, DataOnlyDumpNeedsItsSchemaWhenItsRowsFitNoKnownLayout) {
  // The fixture's tables are narrower than any MediaWiki release's.
  TempDir dir;
  const std::string fixture = std::string(TESSEL_TEST_FIXTURES) + "/small_wiki.sql";
  const std::string plain = testing_support::read_file(fixture);
  // The fixture is split into a data-only file and a definitions-only file, so the data cannot be
  // read without its schema.
  testing_support::write_file(dir / "data.sql", dump_shapes::data_only(plain));
  testing_support::write_file(dir / "schema.sql", dump_shapes::definitions_only(plain));

  auto r = run_tool({"import", dir / "data.sql", dir / "refused"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(contains(r.err, "tessel: " + (dir / "data.sql") + " has no CREATE TABLE for `page`"));
  // The refusal must point the user to the --schema option.
  EXPECT_TRUE(contains(r.err, "--schema FILE"));

  // The plain fixture's import is the reference for the number of commits.
  r = run_tool({"import", "-q", fixture, dir / "plain"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = run_tool({"import", "-q", "--schema", dir / "schema.sql", dir / "data.sql", dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Data plus schema must give as many commits as the plain dump.
  EXPECT_EQ(commit_count(dir / "wiki"), commit_count(dir / "plain"));
  EXPECT_GT(commit_count(dir / "wiki"), 0);

  // A missing schema file fails like a missing dump, naming the path and the system's reason.
  r = run_tool({"import", "--schema", dir / "none.sql", dir / "data.sql", dir / "wiki2"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tessel: Cannot open " + (dir / "none.sql") + ": No such file or directory\n");
}

}  // namespace

namespace {

// The lines are sorted so that two listings compare without regard to their order.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The two layouts record the same texts; the sharded one under the hash of
// each title (from md5sum: Main_Page 8e, Mount_Etna 7c, How_to_edit fb,
// Volcanoes 34).
TEST(ImportCommand, ShardedLayoutPutsEveryPageUnderItsTitlesHash) {
  TempDir dir;
  const auto flat = run_tool({"import", sample_dump(), dir / "flat"});
  ASSERT_EQ(flat.exit_code, 0) << flat.err;
  const auto sharded = run_tool({"import", "--layout=sharded", sample_dump(), dir / "sharded"});
  ASSERT_EQ(sharded.exit_code, 0) << sharded.err;
  EXPECT_EQ(sharded.err, "");
  // A sharded path is the first hex digit of the title's hash, then its first two digits, then the
  // title; a namespace name comes first. Mount_Etna's 7c gives 7/7c/Mount_Etna.wiki. A subpage
  // keeps its slash below the hashed title.
  EXPECT_EQ(
      lines_of(testing_support::git_out(dir / "sharded", {"ls-tree", "-r", "--name-only", "HEAD"})),
      (std::vector<std::string>{"7/7c/Mount_Etna.wiki", "8/8e/Main_Page.wiki",
                                "Category/3/34/Volcanoes.wiki", "Help/f/fb/How_to_edit.wiki",
                                "Talk/7/7c/Mount_Etna/Archive_1.wiki",
                                "Talk/8/8e/Main_Page.wiki"}));
  // Compares the blob id at a path in the flat repository with one in the given repository. Equal
  // ids mean identical contents.
  const auto blobs = [&](const std::string &repo, const std::string &flat_path,
                         const std::string &sharded_path) {
    EXPECT_EQ(testing_support::git_out(dir / "flat", {"rev-parse", "HEAD:" + flat_path}),
              testing_support::git_out(dir / repo, {"rev-parse", "HEAD:" + sharded_path}));
  };
  blobs("sharded", "Mount_Etna.wiki", "7/7c/Mount_Etna.wiki");
  blobs("sharded", "Talk/Mount_Etna/Archive_1.wiki", "Talk/7/7c/Mount_Etna/Archive_1.wiki");
  // The work tree follows the branch.
  EXPECT_EQ(testing_support::read_file(dir / "sharded/8/8e/Main_Page.wiki"),
            testing_support::read_file(dir / "flat/Main_Page.wiki"));
  EXPECT_EQ(commit_count(dir / "sharded"), commit_count(dir / "flat"));
}

// The warning comes before anything is written: an untracked file at the
// first page's path stops each import right after it.
TEST(ImportCommand, WarnsBeforeWritingWhenOneDirectoryGetsOverTenThousandPages) {
  // The cases sit on the threshold: 10001 pages warn in the flat layout, 10000 do not, and the
  // sharded layout never warns.
  const struct {
    const char *layout;
    int pages;
    bool warns;
  } cases[] = {
      {"flat", 10001, true},
      {"flat", 10000, false},
      {"sharded", 10001, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.pages));
    TempDir dir;
    // This minimal dump has only a page table, with the three columns that name each page.
    std::string dump =
        "CREATE TABLE `page` (`page_id` int, `page_namespace` int, `page_title` varbinary(255));\n"
        "INSERT INTO `page` VALUES ";
    for (int i = 1; i <= c.pages; ++i)
      dump += (i > 1 ? ",(" : "(") + std::to_string(i) + ",0,'Page_" + std::to_string(i) + "')";
    dump += ";\n-- Dump completed on 2024-03-01 12:00:00\n";
    testing_support::write_file(dir / "dump.sql", dump);
    const std::string wiki = dir / "wiki";
    // git init makes the directory a repository, so the file planted next is untracked rather than
    // stray.
    ASSERT_EQ(testing_support::run_command({"git", "init", "-q", wiki}).exit_code, 0);
    // page_file_path gives the first page's path in the layout under test, namespace 0 and title
    // Page_1.
    const std::string first = page_file_path(
        0, "Page_1", std::string(c.layout) == "sharded" ? page_layout::sharded : page_layout::flat);
    std::filesystem::create_directories(std::filesystem::path(wiki + "/" + first).parent_path());
    // The untracked file at the first page's path must stop the import rather than be overwritten.
    testing_support::write_file(wiki + "/" + first, "mine");

    const auto r =
        run_tool({"import", std::string("--layout=") + c.layout, dir / "dump.sql", wiki});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.err, first + " is not tracked"));
    const std::string warning =
        "tessel: warning: 10001 page files go into one directory "
        "(the repository's root); git slows down with every file a "
        "directory holds, so this import will be slow: "
        "--layout=sharded spreads the pages over small directories\n";
    // The warning must be the very first text on standard error, ahead of the refusal.
    if (c.warns)
      EXPECT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
    else
      EXPECT_FALSE(contains(r.err, "warning")) << r.err;
    // The planted file keeps its content: nothing was written over it.
    EXPECT_EQ(testing_support::read_file(wiki + "/" + first), "mine");
  }
}

}  // namespace

namespace {

// The dump without its upload tables' rows.
std::string without_uploads(const std::string &dump) {
  // Drops every line that begins with an INSERT into `image` or `oldimage`. This relies on each of
  // those statements being on one line. Every kept line gets a newline, even if the input's last
  // line had none.
  std::istringstream in(dump);
  std::string out, line;
  while (std::getline(in, line))
    if (line.rfind("INSERT INTO `image`", 0) != 0 && line.rfind("INSERT INTO `oldimage`", 0) != 0)
      out += line + "\n";
  return out;
}

// Upload versions are not imported yet, and the summary says so; the
// pages' commits stay those of the dump without them.
TEST(ImportCommand, UploadVersionsAreToldOfAndLeaveThePagesCommitsAsTheyWere) {
  TempDir dir;
  const std::string with = fixture("uploads/legacy.sql");
  const std::string without = dir / "without.sql";
  testing_support::write_file(without, without_uploads(testing_support::read_file(with)));
  const std::string line =
      "\n  uploaded files: 2 versions not imported; --files DIR imports them\n";

  // The dry run reports the upload versions too.
  const auto dry = run_tool({"import", "--dry-run", with, dir / "dry"});
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_TRUE(contains(dry.out, line)) << dry.out;

  const auto r = run_tool({"import", with, dir / "with"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, line)) << r.out;
  const auto plain = run_tool({"import", without, dir / "without"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // The dump without uploads has no uploads line at all.
  EXPECT_FALSE(contains(plain.out, "uploaded files")) << plain.out;
  // Equal HEAD hashes show that upload rows change none of the pages' commits.
  EXPECT_EQ(testing_support::git_out(dir / "with", {"rev-parse", "HEAD"}),
            testing_support::git_out(dir / "without", {"rev-parse", "HEAD"}));
}

}  // namespace
