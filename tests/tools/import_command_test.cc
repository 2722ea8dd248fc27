// The import as seen from a script: standard output and error are files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mw_git/git_names.h"

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::TempDir;

// The number after "NAME:" on a line of the summary, or -1.
long summary_figure(const std::string &summary, const std::string &name) {
  std::smatch m;
  if (!std::regex_search(summary, m, std::regex("\n  " + name + ": +([0-9,]+)\n"))) return -1;
  std::string digits = m[1];
  std::erase(digits, ',');
  return std::stol(digits);
}

TEST(ImportCommand, ImportsAndSummarisesWhatItCommitted) {
  TempDir dir;
  const std::string wiki = dir / "nested/wiki";
  const auto r = run_tool({"import", sample_dump(), wiki});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // not a terminal: no progress
  EXPECT_EQ(r.out.rfind("Imported " + sample_dump() + " into " + wiki + "\n", 0), 0u) << r.out;
  EXPECT_EQ(summary_figure(r.out, "pages"), sample_total("total_pages"));
  EXPECT_EQ(summary_figure(r.out, "revisions"), sample_total("total_revisions"));
  EXPECT_EQ(summary_figure(r.out, "commits"), commit_count(wiki));
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  time taken: +[0-9.]+ s\n$"))) << r.out;
  EXPECT_FALSE(contains(r.out, "decoded"));
}

// The fast engine is the default and notes each revision commit; the
// command engine records the very same commits, without notes.
TEST(ImportCommand, BothEnginesGiveTheSameCommitsAndOnlyTheFastOneNotesThem) {
  TempDir dir;
  const auto fast = run_tool({"import", sample_dump(), dir / "fast"});
  ASSERT_EQ(fast.exit_code, 0) << fast.err;
  const auto commands = run_tool({"import", "--engine=commands", sample_dump(), dir / "commands"});
  ASSERT_EQ(commands.exit_code, 0) << commands.err;
  EXPECT_EQ(testing_support::git_out(dir / "fast", {"rev-parse", "HEAD"}),
            testing_support::git_out(dir / "commands", {"rev-parse", "HEAD"}));
  // The last revision commit comes before the "Initialize" commits.
  const std::string last_revision =
      testing_support::git_out(dir / "fast", {"log", "-1", "--format=%H", "--grep=^Initialize", "--invert-grep"});
  EXPECT_EQ(testing_support::git_out(dir / "fast",
                                     {"notes", "--ref=tessel", "show", last_revision.substr(0, 40)}),
            "mediawiki-revision: 8\nmediawiki-page: 5\n");
  EXPECT_EQ(testing_support::run_command({"git", "-C", dir / "commands", "rev-parse", "-q",
                                          "--verify", "refs/notes/tessel"})
                .exit_code,
            1);
}

TEST(ImportCommand, SummaryCountsTextsThatCouldNotBeDecoded) {
  TempDir dir;
  std::string dump = testing_support::read_file(sample_dump());
  const std::string plain_last_text = "----','utf-8');";
  const size_t at = dump.find(plain_last_text);
  ASSERT_NE(at, std::string::npos);
  // Flagged as compressed, but the bytes are not DEFLATE data.
  dump.replace(at, plain_last_text.size(), "----','utf-8,gzip');");
  testing_support::write_file(dir / "dump.sql", dump);
  const auto r = run_tool({"import", dir / "dump.sql", dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\n  texts that could not be decoded: 1 ("));
}

TEST(ImportCommand, QuietPrintsNothingButStillImports) {
  TempDir dir;
  const auto r = run_tool({"import", "--quiet", "--progress=tty", sample_dump(), dir / "wiki"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_GT(commit_count(dir / "wiki"), 0);
}

TEST(ImportCommand, PlainProgressIsWholeLinesWithoutTerminalControls) {
  TempDir dir;
  const auto r = run_tool({"import", "--progress=plain", sample_dump(), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::regex_search(r.err, std::regex("^Reading ([0-9.]+ kB) of \\1 \\(100%\\)")))
      << r.err;
  EXPECT_TRUE(contains(r.err, "\nRevision 0 of " +
                                  std::to_string(sample_total("total_revisions")) + " (0%)\n"));
  EXPECT_EQ(r.err.back(), '\n');
  EXPECT_EQ(r.err.find_first_of("\r\033"), std::string::npos) << r.err;
  EXPECT_TRUE(contains(r.out, "Imported "));
}

TEST(ImportCommand, MissingDumpFailsWithTheLibrarysMessageAndNoSummary) {
  TempDir dir;
  const auto r = run_tool({"import", dir / "missing.sql", dir / "wiki"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tessel: Failed to open SQL file: " + (dir / "missing.sql") + "\n");
}

}  // namespace

namespace {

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
  EXPECT_EQ(lines_of(testing_support::git_out(dir / "sharded", {"ls-tree", "-r", "--name-only", "HEAD"})),
            (std::vector<std::string>{"7/7c/Mount_Etna.wiki", "8/8e/Main_Page.wiki",
                                      "Category/3/34/Volcanoes.wiki", "Help/f/fb/How_to_edit.wiki",
                                      "Talk/7/7c/Mount_Etna/Archive_1.wiki",
                                      "Talk/8/8e/Main_Page.wiki"}));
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
    std::string dump = "INSERT INTO page VALUES ";
    for (int i = 1; i <= c.pages; ++i)
      dump += (i > 1 ? ",(" : "(") + std::to_string(i) + ",0,'Page_" + std::to_string(i) + "')";
    dump += ";\n";
    testing_support::write_file(dir / "dump.sql", dump);
    const std::string wiki = dir / "wiki";
    ASSERT_EQ(testing_support::run_command({"git", "init", "-q", wiki}).exit_code, 0);
    const std::string first = page_file_path(
        0, "Page_1", std::string(c.layout) == "sharded" ? page_layout::sharded : page_layout::flat);
    std::filesystem::create_directories(std::filesystem::path(wiki + "/" + first).parent_path());
    testing_support::write_file(wiki + "/" + first, "mine");

    const auto r = run_tool({"import", std::string("--layout=") + c.layout, dir / "dump.sql", wiki});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.err, first + " is not tracked"));
    const std::string warning = "tessel: warning: 10001 page files go into one directory "
                                "(the repository's root); git slows down with every file a "
                                "directory holds, so this import will be slow: "
                                "--layout=sharded spreads the pages over small directories\n";
    if (c.warns)
      EXPECT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
    else
      EXPECT_FALSE(contains(r.err, "warning")) << r.err;
    EXPECT_EQ(testing_support::read_file(wiki + "/" + first), "mine");
  }
}

}  // namespace
