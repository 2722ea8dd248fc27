// Importing a newer dump of a wiki into the repository an earlier import
// wrote: only what is new is added, renamed pages' files move, deleted
// pages' files go, and what the repository records of the earlier import
// guards against mixing wikis or options.
#include <gtest/gtest.h>

#include <algorithm>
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

std::string fixture(const std::string &name) {
  return std::string(TESSEL_TEST_FIXTURES) + "/update/" + name;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string tree_of(const std::string &repo) { return git_out(repo, {"rev-parse", "HEAD^{tree}"}); }
std::string head_of(const std::string &repo) { return git_out(repo, {"rev-parse", "HEAD"}); }

// The revision id of every noted commit of the branch, in log order.
std::vector<uint32_t> noted_revisions(const std::string &repo) {
  const std::string out = git_out(repo, {"log", "--notes=tessel", "--format=%N"});
  std::vector<uint32_t> ids;
  const std::string key = "mediawiki-revision: ";
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
    ids.push_back(static_cast<uint32_t>(std::stoul(out.substr(at + key.size()))));
  return ids;
}

void expect_each_once(const std::vector<uint32_t> &ids, const std::set<uint32_t> &expected) {
  const std::set<uint32_t> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size()) << "a revision has two commits";
  EXPECT_EQ(unique, expected);
}

void import_ok(const std::vector<std::string> &args, std::string *out = nullptr) {
  std::vector<std::string> full = {"import", "--progress=none"};
  full.insert(full.end(), args.begin(), args.end());
  const auto r = run_tool(full);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  if (out != nullptr) *out = r.out;
}

TEST(UpdateImport, AnEarlierThenALaterDumpEndsAsAFreshImportOfTheLater) {
  TempDir dir;
  const std::string repo = dir / "wiki", fresh = dir / "fresh";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  const int before = commit_count(repo);
  std::string summary;
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), repo}, &summary));
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), fresh}));

  EXPECT_EQ(tree_of(repo), tree_of(fresh));
  // Revisions 3 and 7 were the deleted page's: their commits stay.
  expect_each_once(noted_revisions(repo), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // Five new revisions, the move of a page without one, the removal.
  EXPECT_EQ(commit_count(repo), before + 5 + 1 + 1);

  const std::string changes = git_out(repo, {"log", "-M", "--format=%x01%an|%s", "--name-status"});
  EXPECT_TRUE(contains(changes, "R100\tQuiet.wiki\tQuietly_Renamed.wiki"));
  EXPECT_TRUE(contains(changes, "\tTalk/Home.wiki\tTalk/Homepage.wiki"));
  const std::string removal =
      git_out(repo, {"show", "--format=%an|%ad|%B", "--date=iso", "--name-status", "HEAD"});
  EXPECT_TRUE(contains(removal, "MediaWiki Importer|2024-06-01 12:00:00 +0000|"));
  EXPECT_TRUE(contains(removal, "Doomed.wiki (page 3)"));
  EXPECT_TRUE(contains(removal, "D\tDoomed.wiki"));
  // The redirect that took the renamed page's old title kept its file.
  EXPECT_EQ(read_file(repo + "/Old_Title.wiki"), "Redirect left at the old title.");

  EXPECT_TRUE(contains(summary, "files moved for pages renamed on the wiki: 3"));
  EXPECT_TRUE(contains(summary, "files removed for pages deleted from the wiki: 1"));
  EXPECT_TRUE(contains(summary, "hidden on the wiki since they were imported: 1 (revision 2)"));
  EXPECT_TRUE(contains(summary, "only rewriting the history removes them"));
  // The work tree and the index follow: nothing to commit, no stale file.
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
  EXPECT_FALSE(path_exists(repo + "/Doomed.wiki"));
  EXPECT_FALSE(path_exists(repo + "/Quiet.wiki"));
  EXPECT_TRUE(path_exists(repo + "/Quietly_Renamed.wiki"));
}

TEST(UpdateImport, TheSameDumpTwiceIsUpToDate) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  const std::string head = head_of(repo), notes = git_out(repo, {"rev-parse", "refs/notes/tessel"});
  std::string summary;
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}, &summary));
  EXPECT_TRUE(contains(summary, "is up to date with"));
  EXPECT_EQ(head_of(repo), head);
  EXPECT_EQ(git_out(repo, {"rev-parse", "refs/notes/tessel"}), notes);
}

TEST(UpdateImport, ADryRunTellsWhatAnUpdateWouldAddAndWritesNothing) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  const std::string head = head_of(repo);
  std::string out;
  ASSERT_NO_FATAL_FAILURE(import_ok({"--dry-run", fixture("later.sql"), repo}, &out));
  EXPECT_TRUE(contains(out, "  revisions:   5\n"));
  EXPECT_TRUE(contains(out, "already in the repository: 5 revisions"));
  EXPECT_TRUE(contains(out, "Doomed.wiki (page 3)"));
  EXPECT_EQ(head_of(repo), head);
  const auto refused =
      run_tool({"import", "--dry-run", "--layout=sharded", fixture("later.sql"), repo});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(contains(refused.err, "--layout=sharded"));
}

TEST(UpdateImport, NoSkipAppendsEverythingAgain) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  const int once = commit_count(repo);
  ASSERT_NO_FATAL_FAILURE(import_ok({"--no-skip", fixture("early.sql"), repo}));
  EXPECT_EQ(commit_count(repo), 2 * once);
}

TEST(UpdateImport, AnotherWikisDumpIsRefusedUnlessForced) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  const std::string head = head_of(repo);
  const auto refused = run_tool({"import", fixture("other_wiki.sql"), repo});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(
      contains(refused.err, "the wiki 'updwiki', and this dump is of the wiki 'otherwiki'"));
  EXPECT_TRUE(contains(refused.err, "--force"));
  EXPECT_EQ(head_of(repo), head);
  ASSERT_NO_FATAL_FAILURE(import_ok({"--force", "--no-skip", fixture("other_wiki.sql"), repo}));
  EXPECT_NE(head_of(repo), head);
  // The record follows the import that was forced.
  std::string branch = git_out(repo, {"symbolic-ref", "HEAD"});
  branch.pop_back();
  EXPECT_TRUE(contains(git_out(repo, {"cat-file", "blob", "refs/notes/tessel:tessel/" + branch}),
                       "wiki: otherwiki\n"));
}

TEST(UpdateImport, OtherShapingOptionsAreRefusedNamingTheDifference) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  write_file(dir / "authors.txt", "Ann = Ann Example <ann@example.org>\n");
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  const std::string head = head_of(repo);
  struct option_case {
    std::vector<std::string> options;
    const char *named;
  };
  const option_case cases[] = {
      {{"--layout=sharded"}, "--layout=flat, and this import asks for --layout=sharded"},
      {{"--extension=.mediawiki"}, "--extension=.mediawiki"},
      {{"--namespaces=0"}, "every namespace, and this import asks for --namespaces=0"},
      {{"--include-hidden"}, "asks for --include-hidden"},
      {{"--authors-file", dir / "authors.txt"}, "no authors file, and this import asks for"},
  };
  for (const option_case &c : cases) {
    SCOPED_TRACE(c.named);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(fixture("later.sql"));
    args.push_back(repo);
    const auto r = run_tool(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.err, c.named));
    EXPECT_EQ(head_of(repo), head);
  }
}

// Nothing is kept outside what a clone fetches: the notes and the trees.
TEST(UpdateImport, ACloneWithItsNotesIsUpdatedToo) {
  TempDir dir;
  const std::string origin = dir / "origin", clone = dir / "clone", fresh = dir / "fresh";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), origin}));
  testing_support::run_command({"git", "clone", "-q", origin, clone});
  git_out(clone, {"fetch", "-q", "origin", "refs/notes/tessel:refs/notes/tessel"});
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), clone}));
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), fresh}));
  EXPECT_EQ(tree_of(clone), tree_of(fresh));
  expect_each_once(noted_revisions(clone), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

std::string gen_dump() { return std::string(TESSEL_BUILD_DIR) + "/bench/gen_dump"; }

// A generated wiki and a later dump of it (renames, deletions, hidden
// revisions, new revisions), the later one as an XML export, in the sharded
// layout.
TEST(UpdateImport, AGeneratedWikiAndItsLaterExportEndAsAFreshImport) {
  if (!path_exists(gen_dump())) GTEST_SKIP() << "bench/gen_dump is not built";
  TempDir dir;
  const std::string early = dir / "early.sql", later = dir / "later.xml";
  ASSERT_EQ(testing_support::run_command(
                {gen_dump(), "--revisions", "600", "--mix", "meta", "--out", early})
                .exit_code,
            0);
  ASSERT_EQ(testing_support::run_command({gen_dump(), "--revisions", "900", "--later-than", "600",
                                          "--mix", "meta", "--format", "xml", "--out", later})
                .exit_code,
            0);
  const std::string repo = dir / "wiki", fresh = dir / "fresh";
  ASSERT_NO_FATAL_FAILURE(import_ok({"--layout=sharded", early, repo}));
  std::string summary;
  ASSERT_NO_FATAL_FAILURE(import_ok({"--layout=sharded", later, repo}, &summary));
  ASSERT_NO_FATAL_FAILURE(import_ok({"--layout=sharded", later, fresh}));
  EXPECT_EQ(tree_of(repo), tree_of(fresh));
  // Every revision of the later dump has its commit, once; the deleted
  // pages' revisions the early import had stay in the history besides.
  const std::vector<uint32_t> ids = noted_revisions(repo);
  const std::set<uint32_t> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size()) << "a revision has two commits";
  for (uint32_t id : noted_revisions(fresh)) EXPECT_EQ(unique.count(id), 1u) << id;
  EXPECT_GT(unique.size(), noted_revisions(fresh).size());
  EXPECT_TRUE(contains(summary, "files moved for pages renamed on the wiki"));
  EXPECT_TRUE(contains(summary, "files removed for pages deleted from the wiki"));
  EXPECT_TRUE(contains(summary, "hidden on the wiki since they were imported"));
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
}

// The notes commit of refs/notes/tessel made again from its parent by
// fast-import's own note command, which places each note where the tree's
// number of notes calls for: the tree of the notes commit an import wrote
// must come out the same.
std::string notes_tree_rebuilt_by_fast_import(const std::string &repo) {
  const std::string notes = trimmed(git_out(repo, {"rev-parse", "refs/notes/tessel"}));
  // ":OLD_MODE NEW_MODE OLD_ID NEW_ID STATUS\0PATH\0" for each change.
  const std::string diff =
      git_out(repo, {"diff-tree", "-r", "-z", "--no-renames", notes + "^", notes});
  std::string stream =
      "commit refs/notes/rebuilt\ncommitter T <t@t> 0 +0000\ndata 0\nfrom " + notes + "^\n";
  size_t at = 0;
  while (at < diff.size()) {
    const size_t meta_end = diff.find('\0', at);
    const size_t path_end = diff.find('\0', meta_end + 1);
    if (meta_end == std::string::npos || path_end == std::string::npos) break;
    const std::string meta = diff.substr(at, meta_end - at);
    const std::string path = diff.substr(meta_end + 1, path_end - meta_end - 1);
    at = path_end + 1;
    const std::string new_mode = meta.substr(8, 6), new_id = meta.substr(56, 40);
    std::string bare = path;
    bare.erase(std::remove(bare.begin(), bare.end(), '/'), bare.end());
    if (meta.back() == 'D')
      stream += "D " + path + "\n";
    else if (bare.size() == 40 && bare.find_first_not_of("0123456789abcdef") == std::string::npos)
      stream += "N " + new_id + " " + bare + "\n";
    else
      stream += "M " + new_mode + " " + new_id + " " + path + "\n";
  }
  stream += "\ndone\n";
  const auto r = testing_support::run_command_with_input(
      {"git", "-C", repo, "fast-import", "--quiet"}, &stream);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return trimmed(git_out(repo, {"rev-parse", "refs/notes/rebuilt^{tree}"}));
}

// A notes tree with directories (more than 255 notes) takes the notes of
// an update at their paths, checkpoints included; git finds each, and the
// tree is the one fast-import's note command would have made.
TEST(UpdateImport, NotesAddedToALargeNotesTreeLieWhereGitLooksForThem) {
  if (!path_exists(gen_dump())) GTEST_SKIP() << "bench/gen_dump is not built";
  TempDir dir;
  const std::string early = dir / "early.sql", later = dir / "later.sql";
  ASSERT_EQ(testing_support::run_command(
                {gen_dump(), "--revisions", "600", "--mix", "meta", "--out", early})
                .exit_code,
            0);
  ASSERT_EQ(testing_support::run_command({gen_dump(), "--revisions", "900", "--later-than", "600",
                                          "--mix", "meta", "--out", later})
                .exit_code,
            0);
  const std::string repo = dir / "wiki", fresh = dir / "fresh";
  ASSERT_NO_FATAL_FAILURE(import_ok({early, repo}));
  // Notes in directories of two digits already.
  const std::string noted = git_out(repo, {"notes", "--ref=tessel", "list"}).substr(41, 40);
  EXPECT_EQ(testing_support::run_command(
                {"git", "-C", repo, "cat-file", "-e",
                 "refs/notes/tessel:" + noted.substr(0, 2) + "/" + noted.substr(2)})
                .exit_code,
            0);
  ASSERT_NO_FATAL_FAILURE(import_ok({"--checkpoint-every=50", later, repo}));
  ASSERT_NO_FATAL_FAILURE(import_ok({later, fresh}));

  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/notes/tessel^{tree}"})),
            notes_tree_rebuilt_by_fast_import(repo));
  const std::vector<uint32_t> ids = noted_revisions(repo);
  const std::set<uint32_t> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size()) << "a revision has two commits";
  for (uint32_t id : noted_revisions(fresh)) EXPECT_EQ(unique.count(id), 1u) << id;
  EXPECT_EQ(tree_of(repo), tree_of(fresh));
}

// The real wiki's SQL dump and XML export were taken at the same moment:
// either after the other has nothing to add. An export cut after its
// first pages, then the dump, ends as a fresh import of the dump.
TEST(UpdateImport, TheRealWikisDumpAndExportAreOneHistory) {
  const std::string real = testing_support::real_world_dir();
  if (real.empty()) GTEST_SKIP() << "the real-world dumps are not beside the project";
  const std::string sql = real + "/mw1.39-history-gzip-texts.sql";
  const std::string xml = real + "/mw1.39-history-gzip-texts.xml";
  TempDir dir;
  std::string summary;
  ASSERT_NO_FATAL_FAILURE(import_ok({sql, dir / "a"}));
  ASSERT_NO_FATAL_FAILURE(import_ok({xml, dir / "a"}, &summary));
  EXPECT_TRUE(contains(summary, "is up to date with"));

  std::string cut = read_file(xml);
  size_t at = 0;
  for (int page = 0; page < 6; ++page) at = cut.find("</page>", at) + 7;
  cut = cut.substr(0, at) + "\n</mediawiki>\n";
  write_file(dir / "first-pages.xml", cut);
  ASSERT_NO_FATAL_FAILURE(import_ok({dir / "first-pages.xml", dir / "b"}));
  const int early = commit_count(dir / "b");
  ASSERT_NO_FATAL_FAILURE(import_ok({sql, dir / "b"}));
  EXPECT_GT(commit_count(dir / "b"), early);
  EXPECT_EQ(tree_of(dir / "b"), tree_of(dir / "a"));
  expect_each_once(noted_revisions(dir / "b"), [&] {
    const auto ids = noted_revisions(dir / "a");
    return std::set<uint32_t>(ids.begin(), ids.end());
  }());
}

}  // namespace
