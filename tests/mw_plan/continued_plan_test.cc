// The plan of an import into a branch that holds part of the history
// already, read back through a writer that keeps the commits in memory.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mw_git/commit_writer.h"
#include "mw_plan/branch_holdings.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/history_plan.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "support/recording_writer.h"

namespace {

// A dump completed on 2024-06-01 12:00:00 (1717243200).
constexpr int64_t kCompleted = 1717243200;

class ContinuedPlanTest : public ::testing::Test {
 protected:
  ContinuedPlanTest() {
    copy_cut(store_->dump_timestamp, sizeof store_->dump_timestamp, "2024-06-01 12:00:00");
  }
  void page(uint32_t id, const char *title, int32_t ns = 0) {
    ASSERT_EQ(mw_store_add_page(store_.get(), id, ns, title), 0);
  }
  void revision(uint32_t id, uint32_t page_id, const char *ts, uint8_t deleted = 0) {
    ASSERT_EQ(mw_store_add_revision(store_.get(), id, page_id, id, ts, "Ann", "edit"), 0);
    store_->revisions.back().deleted = deleted;
    const std::string text = "text of " + std::to_string(id);
    ASSERT_EQ(mw_store_add_text(store_.get(), id, text.data(), text.size()), 0);
  }
  // The branch holds these revisions, and page files at these paths.
  void held(std::vector<uint32_t> revisions, std::vector<std::pair<uint32_t, std::string>> pages) {
    holdings_->revisions = std::move(revisions);
    for (auto &[id, path] : pages) {
      holdings_->files[path] = "blob-of-" + path;
      holdings_->pages[id] = {path, "blob-of-" + path};
    }
  }
  std::vector<planned_commit> plan(bool hide_deleted = true) {
    plan_settings settings;
    settings.hide_deleted = hide_deleted;
    settings.holdings = holdings_;
    plan_ = std::make_unique<history_plan>(*store_, settings);
    recording_writer w;
    mw_failure failure;
    EXPECT_EQ(write_history(*plan_, w, nullptr, &failure), 0);
    EXPECT_EQ(w.commits.size(), plan_->commits());
    // What the progress is told to expect: the pages the commits count.
    if (!w.commits.empty()) {
      EXPECT_EQ(static_cast<size_t>(w.commits.back().pages_done), plan_->pages_committed());
    }
    return w.commits;
  }
  unique_store store_{mw_store_create("")};
  std::shared_ptr<branch_holdings> holdings_ = std::make_shared<branch_holdings>();
  std::unique_ptr<history_plan> plan_;
};

TEST_F(ContinuedPlanTest, SameDumpAgainPlansNothing) {
  page(1, "Home");
  page(2, "Untouched");  // had its "Initialize" commit
  revision(1, 1, "20240101000000");
  revision(2, 1, "20240102000000");
  held({1, 2}, {{1, "Home.wiki"}});
  holdings_->files["Untouched.wiki"] = "e69de29";
  EXPECT_TRUE(plan().empty());
  EXPECT_EQ(plan_->revisions_held(), 2u);
  EXPECT_EQ(plan_->revisions_left_out(), 0u);
}

TEST_F(ContinuedPlanTest, OnlyNewRevisionsInTheirOrderAndNewPagesInitialized) {
  page(1, "Home");
  page(2, "Fresh");
  page(3, "Empty");  // no revision and no file yet
  revision(1, 1, "20240101000000");
  revision(4, 2, "20240101000001");  // older than a held one, still new
  revision(3, 1, "20240103000000");
  held({1}, {{1, "Home.wiki"}});
  const auto commits = plan();
  ASSERT_EQ(commits.size(), 3u);
  EXPECT_EQ(commits[0].rev_id, 4u);
  EXPECT_EQ(commits[0].path, "Fresh.wiki");
  EXPECT_EQ(commits[1].rev_id, 3u);
  EXPECT_TRUE(commits[1].changes.empty());
  EXPECT_EQ(commits[2].rev_id, 0u);
  EXPECT_EQ(commits[2].path, "Empty.wiki");
}

TEST_F(ContinuedPlanTest, RenamedPageMovesItsFileWithItsFirstNewCommit) {
  page(1, "New_name");
  revision(1, 1, "20240101000000");
  revision(2, 1, "20240102000000");
  revision(3, 1, "20240103000000");
  held({1}, {{1, "Old_name.wiki"}});
  const auto commits = plan();
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[0].path, "New_name.wiki");
  ASSERT_EQ(commits[0].changes.size(), 1u);
  EXPECT_EQ(commits[0].changes[0].path, "Old_name.wiki");
  EXPECT_EQ(commits[0].changes[0].blob, "");
  EXPECT_TRUE(commits[1].changes.empty());
  ASSERT_EQ(plan_->moved_pages().size(), 1u);
  EXPECT_EQ(plan_->moved_pages()[0].from, "Old_name.wiki");
}

// Its first new text hidden: the commit writes no text of its own, so the
// file moves as the branch head has it.
TEST_F(ContinuedPlanTest, RenamedPageWhoseFirstNewTextIsHiddenKeepsTheHeadsFile) {
  page(1, "New_name");
  revision(1, 1, "20240101000000");
  revision(2, 1, "20240102000000", kDeletedText);
  held({1}, {{1, "Old_name.wiki"}});
  const auto commits = plan();
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_FALSE(commits[0].writes_file);
  ASSERT_EQ(commits[0].changes.size(), 2u);
  EXPECT_EQ(commits[0].changes[0].path, "Old_name.wiki");
  EXPECT_EQ(commits[0].changes[0].blob, "");
  EXPECT_EQ(commits[0].changes[1].path, "New_name.wiki");
  EXPECT_EQ(commits[0].changes[1].blob, "blob-of-Old_name.wiki");
}

TEST_F(ContinuedPlanTest, RenamesWithoutNewRevisionsAndDeletionsCloseTheHistory) {
  page(1, "Renamed");
  page(3, "Stays");
  revision(1, 1, "20240101000000");
  revision(3, 3, "20240101000003");
  revision(4, 3, "20240104000000");
  // Page 2 is gone from the dump, with its revision.
  held({1, 2, 3}, {{1, "Was.wiki"}, {2, "Gone.wiki"}, {3, "Stays.wiki"}});
  const auto commits = plan();
  ASSERT_EQ(commits.size(), 3u);
  EXPECT_EQ(commits[0].rev_id, 4u);
  const planned_commit &moves = commits[1];
  EXPECT_EQ(moves.author_name, kImporterName);
  EXPECT_EQ(moves.date, kCompleted);
  ASSERT_EQ(moves.changes.size(), 2u);
  EXPECT_EQ(moves.changes[0].path, "Was.wiki");
  EXPECT_EQ(moves.changes[0].blob, "");
  EXPECT_EQ(moves.changes[1].path, "Renamed.wiki");
  EXPECT_EQ(moves.changes[1].blob, "blob-of-Was.wiki");
  const planned_commit &removal = commits[2];
  EXPECT_EQ(removal.author_name, kImporterName);
  EXPECT_EQ(removal.date, kCompleted);
  ASSERT_EQ(removal.changes.size(), 1u);
  EXPECT_EQ(removal.changes[0].path, "Gone.wiki");
  EXPECT_NE(removal.message.find("Gone.wiki (page 2)"), std::string::npos) << removal.message;
}

// A path the history ends with is never taken away: a new page at a
// renamed page's old title, a page renamed onto a deleted page's title.
TEST_F(ContinuedPlanTest, PathsTakenOverByAnotherPageStay) {
  page(1, "Target");  // renamed onto the title page 2 had
  page(3, "Source");  // a new page at page 1's old title
  revision(1, 1, "20240101000000");
  revision(2, 2, "20240101000002");
  revision(5, 1, "20240105000000");
  revision(6, 3, "20240106000000");
  held({1, 2}, {{1, "Source.wiki"}, {2, "Target.wiki"}});
  const auto commits = plan();
  ASSERT_EQ(commits.size(), 2u);  // no closing commit: nothing to remove
  for (const planned_commit &c : commits) EXPECT_TRUE(c.changes.empty()) << c.path;
  EXPECT_TRUE(plan_->removed_pages().empty());
}

// Files of an older build's "Initialize" commits whose page no note names:
// those at no path of the dump go with the deleted pages' files, once;
// one a page of the dump has, or the head no longer holds, is left alone.
TEST_F(ContinuedPlanTest, UnnotedInitializeFilesAtNoPathOfTheDumpAreRemoved) {
  page(1, "Home");
  page(4, "Still_Here");  // no revisions: its file is one of them
  revision(1, 1, "20240101000000");
  held({1, 2}, {{1, "Home.wiki"}, {2, "Gone.wiki"}});
  holdings_->unnoted_files = {"Gone.wiki", "Renamed_Away.wiki", "Still_Here.wiki",
                              "Not_At_Head.wiki"};
  holdings_->files["Renamed_Away.wiki"] = "e69de29";
  holdings_->files["Still_Here.wiki"] = "e69de29";
  const auto commits = plan();
  ASSERT_EQ(commits.size(), 1u);
  const planned_commit &removal = commits[0];
  ASSERT_EQ(removal.changes.size(), 2u);
  EXPECT_EQ(removal.changes[0].path, "Gone.wiki");
  EXPECT_EQ(removal.changes[1].path, "Renamed_Away.wiki");
  EXPECT_NE(removal.message.find("Gone.wiki (page 2)\n"), std::string::npos) << removal.message;
  EXPECT_NE(removal.message.find("Renamed_Away.wiki (an \"Initialize\" file of a page no note "
                                 "names)\n"),
            std::string::npos)
      << removal.message;
  ASSERT_EQ(plan_->removed_pages().size(), 2u);
  EXPECT_EQ(plan_->removed_pages()[1].page_id, 0u);
}

TEST_F(ContinuedPlanTest, PageMovedOutOfTheChosenNamespacesLosesItsFile) {
  page(1, "Kept");
  page(2, "Was_an_article", 2);  // moved to User:
  revision(1, 1, "20240101000000");
  revision(2, 2, "20240101000002");
  held({1, 2}, {{1, "Kept.wiki"}, {2, "Was_an_article.wiki"}});
  plan_settings settings;
  settings.namespaces = {0};
  settings.holdings = holdings_;
  history_plan p(*store_, settings);
  recording_writer w;
  mw_failure failure;
  ASSERT_EQ(write_history(p, w, nullptr, &failure), 0);
  ASSERT_EQ(w.commits.size(), 1u);
  ASSERT_EQ(w.commits[0].changes.size(), 1u);
  EXPECT_EQ(w.commits[0].changes[0].path, "Was_an_article.wiki");
}

TEST_F(ContinuedPlanTest, HeldRevisionsHiddenSinceAreListedWhenHiddenFieldsStayOut) {
  page(1, "Home");
  revision(1, 1, "20240101000000", kDeletedComment);
  revision(2, 1, "20240102000000", kDeletedText | kDeletedUser);
  revision(3, 1, "20240103000000");
  revision(4, 1, "20240104000000", kDeletedText);  // new: left out as usual
  held({1, 2, 3}, {{1, "Home.wiki"}});
  plan(true);
  EXPECT_EQ(plan_->hidden_since(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(plan_->hidden_revisions(), 1u);
  plan(false);
  EXPECT_TRUE(plan_->hidden_since().empty());
}

}  // namespace
