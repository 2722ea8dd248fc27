// What the notes of an import say beyond the revision and page ids: minor
// edits and where redirects point, read back by verify.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::TempDir;

std::string fixture(const std::string &name) {
  return std::string(TESSEL_TEST_FIXTURES) + "/" + name;
}

// The note of each noted commit, by the revision id it names; and the
// commit of each.
struct noted_commits {
  std::map<unsigned long, std::string> notes;
  std::map<unsigned long, std::string> commits;
};

noted_commits notes_of(const std::string &repo) {
  noted_commits out;
  std::istringstream ids(git_out(repo, {"rev-list", "HEAD"}));
  for (std::string id; std::getline(ids, id);) {
    const auto shown =
        testing_support::run_command({"git", "-C", repo, "notes", "--ref=tessel", "show", id});
    if (shown.exit_code != 0) continue;  // an "Initialize" commit
    const std::string key = "mediawiki-revision: ";
    const unsigned long rev = std::stoul(shown.out.substr(shown.out.find(key) + key.size()));
    out.notes[rev] = shown.out;
    out.commits[rev] = id;
  }
  return out;
}

TEST(Notes, MinorEditsAndRedirectsOfADatabaseDumpAreNotedAndVerified) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  const std::string dump = fixture("redirects.sql");
  ASSERT_EQ(run_tool({"import", "-q", dump, repo}).exit_code, 0);
  const noted_commits noted = notes_of(repo);
  const std::map<unsigned long, std::string> expected = {
      {1, "mediawiki-revision: 1\nmediawiki-page: 1\n"},
      // A minor edit; the page became a redirect only later.
      {2, "mediawiki-revision: 2\nmediawiki-page: 2\nmediawiki-minor: 1\n"},
      {3, "mediawiki-revision: 3\nmediawiki-page: 2\nmediawiki-redirect: Main_Page\n"},
      {4,
       "mediawiki-revision: 4\nmediawiki-page: 3\nmediawiki-minor: 1\n"
       "mediawiki-redirect: Help:How_to_edit\n"},
      // A redirect row of a page that is no redirect now, and a redirect
      // page without a row: neither is noted as a redirect.
      {5, "mediawiki-revision: 5\nmediawiki-page: 4\n"},
      {6, "mediawiki-revision: 6\nmediawiki-page: 5\nmediawiki-redirect: wikipedia:Foo\n"},
      {7, "mediawiki-revision: 7\nmediawiki-page: 6\n"},
  };
  EXPECT_EQ(noted.notes, expected);

  const auto verified = run_tool({"verify", dump, repo});
  EXPECT_EQ(verified.exit_code, 0) << verified.out;
  EXPECT_TRUE(contains(verified.out, "Everything matches."));

  // A note that lost its lines is a difference.
  ASSERT_EQ(testing_support::run_command({"git", "-C", repo, "notes", "--ref=tessel", "add", "-f",
                                          "-m", "mediawiki-revision: 4\nmediawiki-page: 3",
                                          noted.commits.at(4)})
                .exit_code,
            0);
  const auto differs = run_tool({"verify", dump, repo});
  EXPECT_EQ(differs.exit_code, 1);
  EXPECT_TRUE(contains(differs.out,
                       "revision 4: its note says nothing of a minor edit or a redirect, the dump "
                       "\"mediawiki-minor: 1; mediawiki-redirect: Help:How_to_edit\""))
      << differs.out;
}

// Notes written before these lines existed carry none: verify says it did
// not compare them rather than calling every minor edit a difference.
TEST(Notes, VerifyPassesOverNotesOlderThanTheseLines) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  const std::string dump = fixture("redirects.sql");
  ASSERT_EQ(run_tool({"import", "-q", dump, repo}).exit_code, 0);
  const noted_commits noted = notes_of(repo);
  for (const auto &[rev, commit] : noted.commits) {
    const std::string &note = noted.notes.at(rev);
    const size_t page_line = note.find("mediawiki-page: ");
    const std::string old = note.substr(0, note.find('\n', page_line));
    ASSERT_EQ(testing_support::run_command(
                  {"git", "-C", repo, "notes", "--ref=tessel", "add", "-f", "-m", old, commit})
                  .exit_code,
              0);
  }
  const auto verified = run_tool({"verify", dump, repo});
  EXPECT_EQ(verified.exit_code, 0) << verified.out;
  EXPECT_TRUE(contains(verified.out, "written before tessel noted minor edits and redirects"));
}

TEST(Notes, AnExportsMinorEditsAndRedirectsAreNotedToo) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  const std::string dump = fixture("xml/features-0.11.xml");
  ASSERT_EQ(run_tool({"import", "-q", dump, repo}).exit_code, 0);
  const noted_commits noted = notes_of(repo);
  ASSERT_EQ(noted.notes.count(10), 1u);
  EXPECT_EQ(noted.notes.at(10), "mediawiki-revision: 10\nmediawiki-page: 1\nmediawiki-minor: 1\n");
  EXPECT_EQ(noted.notes.at(11), "mediawiki-revision: 11\nmediawiki-page: 1\n");
  size_t redirects = 0;
  for (const auto &[rev, note] : noted.notes)
    if (contains(note, "mediawiki-redirect: ")) {
      ++redirects;
      EXPECT_TRUE(contains(note, "mediawiki-page: 2\n")) << note;
      EXPECT_TRUE(contains(note, "\nmediawiki-redirect: Somewhere_else\n")) << note;
    }
  EXPECT_EQ(redirects, 1u);
  EXPECT_EQ(run_tool({"verify", dump, repo}).exit_code, 0);
}

}  // namespace
