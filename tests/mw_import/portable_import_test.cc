// Portable names in a real repository: a history of titles Windows and
// macOS refuse is imported, cloned by a git that protects NTFS and HFS,
// checked against Windows' naming rules, and verified by reading every
// file back to its title; so is every real dump beside the project.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "mw_reader/read_dump.h"
#include "mw_repo/verify.h"
#include "support/checkout_rules.h"

namespace {

using export_testing::ExportTest;
using testing_support::checkout_problems;
using testing_support::git_out;

// Splits `git ls-files -z` output at each NUL rather than newline, so names holding quotes,
// backslashes or non-ASCII bytes come back unquoted; e.g. "a\0b\0" gives {"a", "b"}, and text
// after the last NUL is dropped.
std::vector<std::string> files_of(const std::string &repo) {
  const std::string out = git_out(repo, {"ls-files", "-z"});
  std::vector<std::string> files;
  size_t start = 0;
  for (size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
    files.push_back(out.substr(start, end - start));
  return files;
}

mw_export_settings portable_settings() {
  mw_export_settings settings;
  settings.engine = mw_engine::fast;
  settings.continues_branch = true;
  settings.planning.names = name_rule::portable;
  return settings;
}

// Checks with the same portable rule the export used, so each file name is decoded the way it was
// encoded; a failing call fails the test but still returns the (possibly empty) result.
verify_result verified(const mw_store_t &store, const std::string &root) {
  verify_settings checking;
  checking.planning.names = name_rule::portable;
  verify_result result;
  mw_failure failure;
  EXPECT_EQ(verify_history(store, root.c_str(), checking, &result, &failure), 0)
      << failure.user_message();
  return result;
}

// Reserved device names, trailing dots, characters Windows forbids, a .git path, a short-name
// form, and pairs differing only in case must each become a distinct, checkout-safe path.
const char *const kTitles[] = {
    "Con",          "aux.txt",     "COM1/Sub", "Lpt9",    "Foo.",
    "Foo./Bar",     "Ze:ta",       "Ze_ta",    "Why?",    "a*b\"c",
    "back\\slash",  ".git/config", "git~1/x",  "BioJava", "Biojava",
    "Case_test",    "Case_Test",   "Dir/A",    "DIR/B",   "\xCE\xA9mega",
    "\xCF\x89mega", "Talk/Foo",    "A.wiki/B", "Ends~",   "100%",
};

TEST_F(ExportTest, PortableNamesCloneWhereGitProtectsNtfsAndHfs) {
  // Each title gets a page and a revision with the same id, starting at 1.
  uint32_t id = 1;
  for (const char *title : kTitles) {
    page(id, 0, title);
    revision(id, id, "20240101000000", "Ann", "edit", std::string("text of ") + title);
    ++id;
  }
  // A 250-character title probes name length; the file count below counts this page as one more
  // file.
  page(id, 1, std::string(250, 'L') + "/Sub");
  char err[2048] = {};
  ASSERT_EQ(
      mw_git_export(store_.get(), root_.c_str(), nullptr, err, sizeof err, portable_settings()), 0)
      << err;
  const std::vector<std::string> files = files_of(root_);
  // One file per title means no two titles collapsed onto one path, e.g. BioJava and Biojava.
  EXPECT_EQ(files.size(), std::size(kTitles) + 1);
  EXPECT_EQ(checkout_problems(files), std::vector<std::string>{});

  const std::string clone = tmp_ / "clone";
  // With protectNTFS and protectHFS, git refuses paths those filesystems would misread, so a clone
  // that succeeds shows none got in.
  const auto cloned =
      testing_support::run_command({"git", "-c", "core.protectNTFS=true", "-c",
                                    "core.protectHFS=true", "clone", "-q", root_, clone});
  ASSERT_EQ(cloned.exit_code, 0) << cloned.err;
  EXPECT_EQ(files_of(clone), files);
  // "Con" is a reserved device name, so its first letter is escaped as %43, the hex code of 'C'.
  EXPECT_EQ(testing_support::read_file(clone + "/%43on.wiki"), "text of Con");

  const verify_result result = verified(*store_, root_);
  EXPECT_TRUE(result.matches()) << (result.differences.empty() ? "" : result.differences[0]);
  // Every tracked path was read back as a page file.
  EXPECT_EQ(result.files, files.size());
}

// verify reads every page file back: one that names no page of the dump,
// or that is no portable name at all, is a difference.
TEST_F(ExportTest, VerifyFindsFilesThatNameNoPage) {
  page(1, 0, "Con");
  revision(1, 1, "20240101000000", "Ann", "edit", "one");
  char err[2048] = {};
  ASSERT_EQ(
      mw_git_export(store_.get(), root_.c_str(), nullptr, err, sizeof err, portable_settings()), 0)
      << err;
  ASSERT_TRUE(verified(*store_, root_).matches());
  // Ghost%3APage decodes to a well-formed title the dump lacks; Bad%ZZ has an escape that is not
  // hex; notes.txt is no .wiki file and, as the count of 2 shows, is not a difference.
  testing_support::write_file(root_ + "/Ghost%3APage.wiki", "x");
  testing_support::write_file(root_ + "/Bad%ZZ.wiki", "x");
  testing_support::write_file(root_ + "/notes.txt", "not a page file");
  // Committed so the stray files are part of the history verify reads.
  git({"add", "."});
  git({"commit", "-q", "-m", "stray files"});
  const verify_result result = verified(*store_, root_);
  EXPECT_EQ(result.difference_count, 2u);
  ASSERT_EQ(result.differences.size(), 2u);
  // The two differences come out with Bad before Ghost.
  EXPECT_EQ(result.differences[0], "Bad%ZZ.wiki: names no page (not a portable name)");
  EXPECT_EQ(result.differences[1],
            "Ghost%3APage.wiki: names the page \"Ghost:Page\", which the dump does not have");
}

// Every real dump's portable paths pass the check; one of them is imported
// and verified too (an import of each would take too long for a unit test).
TEST(RealWorldPortableNames, EveryRealDumpChecksOutEverywhere) {
  const std::string folder = testing_support::real_world_dir();
  // Without the real-world folder the test skips instead of failing.
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    // Only dumps are read; files such as the .truth.json beside them are passed over.
    if (entry.path().extension() != ".sql" && entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(path);
    testing_support::TempDir work;
    unique_store store(mw_store_create(work.path().c_str()));
    mw_failure failure;
    ASSERT_EQ(mw_read_dump(path.c_str(), store.get(), 1, &failure), 0) << failure.user_message();
    // Flat and sharded layouts place pages differently, so each layout's paths are checked.
    for (page_layout layout : {page_layout::flat, page_layout::sharded}) {
      plan_settings settings;
      settings.names = name_rule::portable;
      settings.layout = layout;
      const std::unordered_set<std::string> paths = history_plan(*store, settings).page_paths();
      EXPECT_FALSE(paths.empty());
      EXPECT_EQ(checkout_problems({paths.begin(), paths.end()}), std::vector<std::string>{});
    }
    // Every other dump stops after the path check.
    if (entry.path().filename() != "mw1.39-history-gzip-texts.sql") continue;
    // The repository lives under the per-dump TempDir, so it is removed with it.
    const std::string root = work / "wiki";
    char err[2048] = {};
    ASSERT_EQ(
        mw_git_export(store.get(), root.c_str(), nullptr, err, sizeof err, portable_settings()), 0)
        << err;
    EXPECT_EQ(checkout_problems(files_of(root)), std::vector<std::string>{});
    const verify_result result = verified(*store, root);
    EXPECT_TRUE(result.matches()) << (result.differences.empty() ? "" : result.differences[0]);
    EXPECT_GT(result.files, 0u);
  }
}

}  // namespace
