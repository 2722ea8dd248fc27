// What the plan hands the writers, read back through a writer that keeps
// the commits in memory: no git runs here, but git's own clean-up.
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "mw_git/commit_writer.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/message_cleanup.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "support/git_stripspace.h"
#include "support/recording_writer.h"
#include "support/test_support.h"

namespace {

// Each message must clean up to exactly what git_stripspace gives. The cases include CR line ends,
// vertical tab, form feed, non-ASCII bytes, '#' lines and a missing final line feed.
TEST(MessageCleanup, MatchesGitOnEveryKindOfWhiteSpace) {
  const std::string messages[] = {
      "",
      "plain",
      "plain\n",
      "   ",
      "\n\n\n",
      "trailing   \t ",
      "\n\n  \nleading blank lines",
      "runs\n\n\n\nof\n \n\t\nblank lines\n\n\n",
      "crlf\r\nlines\r\n\r\n\r\nend\r",
      "\v vertical tab and form feed \f",
      "  indented\n    kept\n",
      "# hash lines stay\n#too",
      "\xc3\xbc non-ASCII \xa0",
      "no final line feed",
  };
  for (const std::string &m : messages) {
    SCOPED_TRACE(m);
    EXPECT_EQ(git_cleanup_message(m), git_stripspace(m));
  }
}

// Each test builds an in-memory store with page and revision, which assert that each row was
// added. plan runs the whole history through a recording_writer and returns the commits it kept.
class HistoryPlanTest : public ::testing::Test {
 protected:
  void page(uint32_t id, int32_t ns, const char *title) {
    ASSERT_EQ(mw_store_add_page(store_.get(), id, ns, title), 0);
  }
  void revision(uint32_t id, uint32_t page_id, const char *ts, const char *user,
                const char *comment) {
    ASSERT_EQ(mw_store_add_revision(store_.get(), id, page_id, id, ts, user, comment), 0);
  }
  std::vector<planned_commit> plan() {
    history_plan p(*store_);
    recording_writer w;
    mw_failure failure;
    EXPECT_EQ(write_history(p, w, nullptr, &failure), 0);
    return w.commits;
  }
  // Tests that need a fresh store for each case reset this one.
  unique_store store_{mw_store_create("")};
};

TEST_F(HistoryPlanTest, RevisionsCarryTheirUserDateAndCleanedMessage) {
  page(1, 1, "Foo bar");
  // Both revisions share a date and are added in reverse order, so commit order must come from the
  // ids.
  revision(2, 1, "20240102030405", " .Ann. ", "  fixed typo  \n\n\nand more \n");
  revision(1, 1, "20240102030405", ".bob", "");
  const std::vector<planned_commit> commits = plan();
  ASSERT_EQ(commits.size(), 2u);

  const planned_commit &first = commits[0];  // equal dates: lower id first
  EXPECT_EQ(first.rev_id, 1u);
  EXPECT_EQ(first.path, "Talk/Foo_bar.wiki");
  // The leading dot of ".bob" is trimmed from the name.
  EXPECT_EQ(first.author_name, "bob");
  // git trims the leading dot of an address too.
  EXPECT_EQ(first.author_email, "bob@wiki.invalid");
  EXPECT_EQ(first.committer_name, "bob");
  // An unmapped user commits under their own name but with the importer's email.
  EXPECT_EQ(first.committer_email, "importer@wiki.invalid");
  // 2024-01-02T03:04:05 UTC is 1704067200 (2024-01-01) plus 86400 + 3*3600 + 4*60 + 5, which is
  // 1704164645.
  EXPECT_EQ(first.date, 1704164645);
  // With an empty summary, the message is the title with its blanks kept, then "(revision N)".
  EXPECT_EQ(first.message, "Foo bar (revision 1)\n");

  const planned_commit &second = commits[1];
  EXPECT_EQ(second.author_name, "Ann");
  // Cleanup keeps the leading indent, trims each line's trailing blanks, collapses the run of
  // blank lines to one and ends with a line feed.
  EXPECT_EQ(second.message, "  fixed typo\n\nand more\n");
  // The counters report progress up to and including this commit: one page and two revisions.
  EXPECT_EQ(second.pages_done, 1);
  EXPECT_EQ(second.revisions_done, 2);
}

TEST_F(HistoryPlanTest, InitializeCommitsAreTheImportersDatedByTheHistory) {
  struct dated_case {
    const char *name;
    const char *last_revision;   // null: no revision
    const char *dump_completed;  // the dump's footer
    int64_t date;
  };
  // Dates are seconds since 1970 in UTC. 1709294400 is 2024-03-01 12:00:00, the last revision's
  // own date. 1686125350 is the completion time 2023-06-07 08:09:10. 1577836800 is 2020-01-01
  // 00:00:00, which is both the first revision's date and the date the cases with nothing readable
  // expect.
  const dated_case cases[] = {
      {"after the last revision", "20240301120000", "2025-01-01 00:00:00", 1709294400},
      {"revision with a bad date", "2024x301120000", "2025-01-01 00:00:00", 1577836800},
      {"no revision: the dump's completion", nullptr, "2023-06-07 08:09:10", 1686125350},
      {"blank-padded hour", nullptr, "2015-11-22  7:02:45", 1448175765},
      {"no revision, no completion time", nullptr, "", 1577836800},
      {"no revision, completion unreadable", nullptr, "yesterday", 1577836800},
  };
  for (const dated_case &c : cases) {
    SCOPED_TRACE(c.name);
    store_.reset(mw_store_create(""));
    // copy_cut writes the footer text into the fixed-size dump_timestamp field, cutting it if too
    // long.
    copy_cut(store_->dump_timestamp, sizeof store_->dump_timestamp, c.dump_completed);
    page(1, 0, "Edited");
    // Page 2 has no revision, so its only commit is the Initialize one, which comes last. Its
    // title is cleaned like a message, which drops the trailing blanks.
    page(2, 0, "Quiet\n\nTitle  ");
    if (c.last_revision != nullptr) {
      revision(1, 1, "20200101000000", "Ann", "first");
      revision(2, 1, c.last_revision, "Bob", "last");
    }
    const std::vector<planned_commit> commits = plan();
    const planned_commit &init = commits.back();
    EXPECT_EQ(init.revision, nullptr);
    EXPECT_EQ(init.author_name, "MediaWiki Importer");
    EXPECT_EQ(init.author_email, "importer@wiki.invalid");
    EXPECT_EQ(init.committer_name, "MediaWiki Importer");
    EXPECT_EQ(init.committer_email, "importer@wiki.invalid");
    EXPECT_EQ(init.date, c.date);
    EXPECT_EQ(init.message, "Initialize Quiet\n\nTitle\n");
    EXPECT_EQ(init.rev_id, 0u);
  }
}

TEST_F(HistoryPlanTest, HiddenFieldsStayOutOnlyWhenAsked) {
  page(1, 0, "P");
  revision(1, 1, "20240101000000", "Ann", "one");
  revision(2, 1, "20240102000000", "Bob", "two");
  revision(3, 1, "20240103000000", "Cy", "three");
  revision(4, 1, "20240104000000", "Di", "four");
  // Index i holds revision i+1. With hide_deleted set, revision 1 has no earlier text to fall back
  // on, revision 3 falls back to revision 2's text, and revision 4 keeps its text but loses its
  // user.
  store_->revisions[0].deleted = kDeletedText;                    // nothing before it
  store_->revisions[2].deleted = kDeletedText | kDeletedComment;  // keeps two's text
  store_->revisions[3].deleted = kDeletedUser;
  // The dump holds every text, the hidden ones too.
  testing_support::TempDir spool;
  store_->work_dir = spool.path();
  // Every revision gets text, so only the hide setting can make a commit take another revision's
  // text.
  for (uint32_t id = 1; id <= 4; ++id) ASSERT_EQ(mw_store_add_text(store_.get(), id, "t", 1), 0);

  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    plan_settings settings;
    settings.hide_deleted = hide;
    history_plan p(*store_, settings);
    recording_writer w;
    mw_failure failure;
    ASSERT_EQ(write_history(p, w, nullptr, &failure), 0);
    const std::vector<planned_commit> &c = w.commits;
    ASSERT_EQ(c.size(), 4u);
    // All three flagged revisions are counted as hidden whether or not they are left out.
    EXPECT_EQ(p.hidden_revisions(), 3u);
    EXPECT_EQ(c[0].text_from, hide ? nullptr : c[0].revision);
    EXPECT_EQ(c[0].writes_file, !hide);  // nothing shown before it: the file stays as it was
    EXPECT_EQ(c[1].text_from, c[1].revision);
    EXPECT_EQ(c[2].text_from, hide ? c[1].revision : c[2].revision);
    // text_index is the position, from zero, of the revision whose text is written: 1 for revision
    // two when three's text is hidden, otherwise three's own 2.
    EXPECT_EQ(c[2].text_index, hide ? 1u : 2u);
    EXPECT_EQ(c[2].message, hide ? "(edit summary removed)\n" : "three\n");
    EXPECT_EQ(c[2].author_name, "Cy");
    EXPECT_EQ(c[3].author_name, hide ? "(username removed)" : "Di");
    // The email comes from the placeholder name through the same byte filter, which drops the
    // parentheses and the blank.
    EXPECT_EQ(c[3].author_email, hide ? "usernameremoved@wiki.invalid" : "Di@wiki.invalid");
    EXPECT_EQ(c[3].message, "four\n");
    EXPECT_EQ(c[3].text_from, c[3].revision);
  }
}

// An XML export writes <text deleted="deleted"/> for a hidden text: with
// nothing to include, the page keeps its last shown text instead of being
// emptied, whether hidden fields are asked for or not.
TEST_F(HistoryPlanTest, AHiddenTextTheDumpLacksKeepsThePageAsItWas) {
  page(1, 0, "P");
  revision(1, 1, "20240101000000", "Ann", "one");
  revision(2, 1, "20240102000000", "Bob", "two");
  testing_support::TempDir spool;
  store_->work_dir = spool.path();
  // Only revision 1 gets spooled text, and revision 2 is marked as text-hidden.
  ASSERT_EQ(mw_store_add_text(store_.get(), 1, "shown", 5), 0);
  store_->revisions[1].deleted = kDeletedText;
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    plan_settings settings;
    settings.hide_deleted = hide;
    history_plan p(*store_, settings);
    recording_writer w;
    mw_failure failure;
    ASSERT_EQ(write_history(p, w, nullptr, &failure), 0);
    ASSERT_EQ(w.commits.size(), 2u);
    // In both settings, revision 2 takes revision 1's text. Its summary is not hidden, so the
    // message stays.
    EXPECT_EQ(w.commits[1].text_from, w.commits[0].revision);
    EXPECT_EQ(w.commits[1].message, "two\n");
  }
}

// Titles the file names cannot tell apart keep a file each; the page of
// the lowest id keeps the name, and no new name takes another page's.
TEST_F(HistoryPlanTest, PagesSharingAFileNameGetNamesOfTheirOwn) {
  // All these titles sanitize to "Ze_ta" in their namespace. Page 3, the lowest id in namespace 0,
  // keeps Ze_ta.wiki. Page 7 would become Ze_ta~7, but page 9 already owns that name, so page 7
  // gets one more mark. In Talk, page 4 keeps the name and page 5 gets ~5. The second record of
  // page 3 does not become a page.
  page(7, 0, "Ze:ta");
  page(3, 0, "Ze ta");
  page(9, 0, "Ze_ta~7");  // the name page 7 would otherwise get
  page(4, 1, "Ze?ta");
  page(5, 1, "Ze*ta");
  page(3, 0, "Ze|ta");  // a second record of page 3: not a page of its own
  revision(1, 7, "20240101000000", "Ann", "seven");
  const std::vector<planned_commit> commits = plan();
  std::map<std::string, std::string> path_of;  // title -> path
  // Pages without revisions still have an Initialize commit, so every page's path shows up here.
  for (const planned_commit &c : commits) path_of[c.title] = c.path;
  EXPECT_EQ(path_of["Ze ta"], "Ze_ta.wiki");
  EXPECT_EQ(path_of["Ze:ta"], "Ze_ta~7~7.wiki");
  EXPECT_EQ(path_of["Ze_ta~7"], "Ze_ta~7.wiki");
  EXPECT_EQ(path_of["Ze?ta"], "Talk/Ze_ta.wiki");
  EXPECT_EQ(path_of["Ze*ta"], "Talk/Ze_ta~5.wiki");
  history_plan again(*store_);
  // A fresh plan lists the two renamed pages, here with the Talk path first. Since no two paths
  // differ only in case, there are no case collisions.
  ASSERT_EQ(again.renamed_pages().size(), 2u);
  EXPECT_EQ(again.renamed_pages()[0].path, "Talk/Ze_ta~5.wiki");
  EXPECT_EQ(again.renamed_pages()[1].path, "Ze_ta~7~7.wiki");
  EXPECT_EQ(again.case_collisions(), 0u);
}

// The revisions of pages the dump lacks write Unknown_Page.wiki; a real
// page of that title gets a name of its own rather than share it.
TEST_F(HistoryPlanTest, TheUnknownPageFileIsTheOrphanRevisionsAlone) {
  page(4, 0, "Unknown Page");
  revision(1, 4, "20240101000000", "Ann", "real");
  revision(2, 99, "20240102000000", "Ann", "orphan");
  const std::vector<planned_commit> commits = plan();
  ASSERT_EQ(commits.size(), 2u);
  // The orphan revision, whose page 99 is missing, owns Unknown_Page.wiki, so the real page of
  // that title is marked with its id.
  EXPECT_EQ(commits[0].path, "Unknown_Page~4.wiki");
  EXPECT_EQ(commits[1].path, "Unknown_Page.wiki");
}

TEST_F(HistoryPlanTest, CaseOnlyClashesCountDirectoriesToo) {
  struct case_case {
    std::vector<std::pair<int32_t, const char *>> pages;
    uint64_t clashes;
  };
  const case_case cases[] = {
      {{{0, "Foo"}, {0, "Bar"}}, 0},
      {{{0, "Foo"}, {0, "FOO"}}, 1},
      {{{0, "Foo/A"}, {0, "foo/B"}}, 1},  // the directories clash
      {{{0, "Foo"}, {0, "FOO"}, {0, "foo"}}, 2},
      {{{0, "Caf\xc3\xa9"}, {0, "CAF\xc3\xa9"}}, 1},  // ASCII letters folded only
  };
  // The clash count folds only ASCII letters and counts each name beyond the first in a group.
  // Three spellings of "foo" therefore make 2 clashes, and clashing directories count even when
  // the files differ.
  for (const case_case &c : cases) {
    store_.reset(mw_store_create(""));
    uint32_t id = 1;
    for (const auto &[ns, title] : c.pages) page(id++, ns, title);
    history_plan p(*store_);
    EXPECT_EQ(p.case_collisions(), c.clashes) << c.pages[0].second << " " << c.pages[1].second;
  }
}

TEST_F(HistoryPlanTest, PagePathsAreEveryFileTheCommitsWrite) {
  page(1, 0, "A");
  page(2, 0, "B");
  page(1, 0, "Shadowed");  // its id is taken by A, which a revision touches
  revision(1, 1, "20240101000000", "Ann", "a");
  revision(2, 7, "20240101000000", "Ann", "orphan");
  history_plan p(*store_);
  std::unordered_set<std::string> from_commits;
  planned_commit c;
  while (p.next(c)) from_commits.insert(c.path);
  EXPECT_EQ(p.page_paths(), from_commits);
  // The second record of id 1, "Shadowed", writes no file. B has no revision but still has a file
  // through its Initialize commit.
  EXPECT_EQ(from_commits,
            (std::unordered_set<std::string>{"A.wiki", "B.wiki", "Unknown_Page.wiki"}));
}

}  // namespace

namespace {

// The settings of a migration, one at a time, against the plain plan.
class MigrationSettingsTest : public HistoryPlanTest {
 protected:
  std::vector<planned_commit> plan_with(const plan_settings &settings,
                                        history_plan **kept = nullptr) {
    // The plan is kept in plan_, so the pointer passed back through kept stays valid after the
    // call, until the next plan_with replaces it.
    plan_ = std::make_unique<history_plan>(*store_, settings);
    if (kept != nullptr) *kept = plan_.get();
    recording_writer w;
    mw_failure failure;
    EXPECT_EQ(write_history(*plan_, w, nullptr, &failure), 0);
    return w.commits;
  }
  std::unique_ptr<history_plan> plan_;
};

TEST_F(MigrationSettingsTest, NamespacesKeepTheirPagesAndRevisionsAndCountTheRest) {
  page(1, 0, "Article");
  page(2, 1, "Article");      // Talk
  page(3, 12, "Quiet help");  // Help, no revision
  page(4, 1, "Quiet talk");   // Talk, no revision
  revision(1, 1, "20240101000000", "Ann", "a1");
  revision(2, 2, "20240102000000", "Ann", "t1");
  revision(3, 1, "20240103000000", "Bob", "a2");
  revision(4, 9, "20240104000000", "Bob", "no page row");
  revision(5, 2, "20240105000000", "Cy", "t2");

  plan_settings settings;
  // With namespaces 0 and 12 kept, the Talk revisions 2 and 5 and the Talk pages 2 and 4 are left
  // out. Revision 4's page row is missing, so it counts as namespace 0 and is kept.
  settings.namespaces = {0, 12};
  history_plan *p = nullptr;
  const std::vector<planned_commit> commits = plan_with(settings, &p);
  std::vector<std::string> seen;
  for (const planned_commit &c : commits) seen.push_back(c.path + "@" + std::to_string(c.rev_id));
  // A revision without its page row goes where its file would: namespace 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"Article.wiki@1", "Article.wiki@3",
                                            "Unknown_Page.wiki@4", "Help/Quiet_help.wiki@0"}));
  // revision_commits counts only the revision commits, and revision_of_commit(2) is the third of
  // them, which is revision 4.
  EXPECT_EQ(p->revision_commits(), 3u);
  EXPECT_EQ(p->revision_of_commit(2).rev_id, 4u);
  EXPECT_EQ(p->pages_left_out(), 2u);
  EXPECT_EQ(p->revisions_left_out(), 2u);
  EXPECT_EQ(p->page_paths(), (std::unordered_set<std::string>{"Article.wiki", "Unknown_Page.wiki",
                                                              "Help/Quiet_help.wiki"}));
  // The final counters match the three kept paths and the three kept revisions.
  EXPECT_EQ(commits.back().pages_done, 3);
  EXPECT_EQ(commits.back().revisions_done, 3);

  // Talk only: the revision without a page is not in namespace 1.
  settings.namespaces = {1};
  const std::vector<planned_commit> talk = plan_with(settings, &p);
  ASSERT_EQ(talk.size(), 3u);
  EXPECT_EQ(talk[0].path, "Talk/Article.wiki");
  EXPECT_EQ(talk[2].path, "Talk/Quiet_talk.wiki");
  EXPECT_EQ(p->revisions_left_out(), 3u);
}

TEST_F(MigrationSettingsTest, MappedUsersAreAuthorAndCommitterUnlessHidden) {
  page(1, 0, "P");
  revision(1, 1, "20240101000000", "Zoë Example", "one");
  revision(2, 1, "20240102000000", "Zoë_Example", "underscores are another name");
  revision(3, 1, "20240103000000", "Zoë Example", "hidden user");
  store_->revisions[2].deleted = kDeletedUser;
  plan_settings settings;
  settings.hide_deleted = true;
  // git trims what it is handed, so the plan hands it the trimmed name.
  settings.authors["Zoë Example"] = {" Zoë Q. Example ", "zoe@example.org"};
  const std::vector<planned_commit> c = plan_with(settings);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].author_name, "Zoë Q. Example");
  EXPECT_EQ(c[0].author_email, "zoe@example.org");
  EXPECT_EQ(c[0].committer_name, "Zoë Q. Example");
  EXPECT_EQ(c[0].committer_email, "zoe@example.org");
  EXPECT_EQ(c[1].author_name, "Zoë_Example");
  EXPECT_EQ(c[1].committer_email, "importer@wiki.invalid");
  EXPECT_EQ(c[2].author_name, "(username removed)");
  EXPECT_EQ(c[2].author_email, "usernameremoved@wiki.invalid");
}

TEST_F(MigrationSettingsTest, TheExtensionEndsEveryPathAndMarksGoBeforeIt) {
  page(1, 0, "Ze:ta");
  page(2, 0, "Ze ta");
  page(3, 0, "Notes.mediawiki");
  page(4, 0, "Notes.mediawiki/2019");
  plan_settings settings;
  settings.extension = ".mediawiki";
  std::vector<std::string> paths;
  // Page 1 keeps "Ze_ta" and page 2 gets ~2 before the extension. "Notes.mediawiki" is not
  // extended again, and as a directory it gets a '_'.
  for (const planned_commit &c : plan_with(settings)) paths.push_back(c.path);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"Ze_ta.mediawiki", "Ze_ta~2.mediawiki", "Notes.mediawiki",
                                      "Notes.mediawiki_/2019.mediawiki"}));
}

}  // namespace
