// Upload versions in the planned history: where they fall among the
// revisions, who made them, what their commits say, where the file goes,
// which versions stay out, and what their notes record.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mw_git/commit_writer.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/history_plan.h"
#include "mw_store/store.h"
#include "support/recording_writer.h"
#include "support/upload_rows.h"

namespace {

// Each upload() call adds one row to the store and one entry to files_, in call order, and plan()
// hands files_ to the settings. plan() keeps the history_plan in plan_ after it returns, so a test
// can then ask it for counts and notes. Tests that loop over cases reset store_ and clear files_
// together, so that each case starts with no rows and no file entries.
class UploadPlanTest : public ::testing::Test {
 protected:
  void page(uint32_t id, int32_t ns, const char *title) {
    ASSERT_EQ(mw_store_add_page(store_.get(), id, ns, title), 0);
  }
  void revision(uint32_t id, uint32_t page_id, const char *ts, const char *user,
                const char *comment = "") {
    ASSERT_EQ(mw_store_add_revision(store_.get(), id, page_id, id, ts, user, comment), 0);
  }
  // A version whose bytes are at hand unless path is empty.
  void upload(const char *name, const char *ts, const char *user, const char *comment,
              upload_kind kind = upload_kind::current, uint8_t deleted = 0,
              const std::string &path = "/bytes") {
    // Every version is declared as 3 bytes, and each files_ entry says the same. The LFS test's
    // thresholds of 3 and 4 depend on this size.
    ASSERT_EQ(
        mw_store_add_upload(store_.get(), upload_row(name, ts, user, comment, kind, deleted, 3)),
        0);
    files_->push_back({path, 0, 3});
  }
  std::vector<planned_commit> plan(plan_settings settings = {}, bool with_files = true) {
    // With with_files false, upload_files stays unset, and the plan then has no upload commits at
    // all (checked at the end of LeftOutVersions).
    if (with_files) settings.upload_files = files_;
    // Each call replaces plan_, so counts and notes read later belong to the latest plan.
    plan_ = std::make_unique<history_plan>(*store_, std::move(settings));
    recording_writer w;
    mw_failure failure;
    EXPECT_EQ(write_history(*plan_, w, nullptr, &failure), 0);
    return w.commits;
  }
  // "u:NAME" for an upload commit, "r:ID" for a revision's, "i:TITLE" for
  // an "Initialize" commit.
  static std::vector<std::string> kinds(const std::vector<planned_commit> &commits) {
    std::vector<std::string> out;
    for (const planned_commit &c : commits) {
      // An upload commit is written with its date in seconds, so two versions of one name give two
      // distinct entries.
      if (c.upload != nullptr)
        out.push_back(std::string("u:") + c.title + "@" + std::to_string(c.date));
      else if (c.revision != nullptr)
        out.push_back("r:" + std::to_string(c.rev_id));
      else
        out.push_back(std::string("i:") + c.title);
    }
    return out;
  }
  unique_store store_{mw_store_create("")};
  std::shared_ptr<std::vector<upload_bytes>> files_ = std::make_shared<std::vector<upload_bytes>>();
  std::unique_ptr<history_plan> plan_;
};

// Trace with t0 at 00:00:00: Early.png at t0 comes before r:10 at t0+10, and Logo.png's versions
// at +20 and +30 follow in time order, not in the order they were added. The +30 version goes
// before r:11 of the same second. Late and Same at +40 keep the store's order. The page Untouched
// has no revision, so it ends the history with an Initialize commit.
TEST_F(UploadPlanTest, UploadsFallAmongRevisionsByTimeBeforeTheirOwnSecond) {
  page(1, 6, "Logo.png");
  page(2, 0, "Untouched");
  revision(10, 1, "20240101000010", "Ann");
  revision(11, 1, "20240101000030", "Ann");
  upload("Logo.png", "20240101000030", "Ann", "second");  // same second as r:11
  upload("Logo.png", "20240101000020", "Ann", "first");
  upload("Early.png", "20240101000000", "Bob", "");
  upload("Late.png", "20240101000040", "Bob", "");
  upload("Same.png", "20240101000040", "Bob", "");  // same second: store order
  const std::vector<planned_commit> commits = plan();
  const int64_t t0 = git_date_seconds("20240101000000");
  EXPECT_EQ(
      kinds(commits),
      (std::vector<std::string>{
          "u:Early.png@" + std::to_string(t0), "r:10", "u:Logo.png@" + std::to_string(t0 + 20),
          "u:Logo.png@" + std::to_string(t0 + 30), "r:11", "u:Late.png@" + std::to_string(t0 + 40),
          "u:Same.png@" + std::to_string(t0 + 40), "i:Untouched"}));
  EXPECT_EQ(plan_->commits(), commits.size());
  EXPECT_EQ(plan_->upload_commits(), 5u);
  EXPECT_EQ(plan_->revision_commits(), 2u);
  // Progress goes on counting pages and revisions only.
  EXPECT_EQ(commits[2].revisions_done, 1);
  EXPECT_EQ(commits[2].pages_done, 1);
}

TEST_F(UploadPlanTest, UploaderIsRecordedLikeAnEditor) {
  page(1, 0, "P");
  revision(1, 1, "20240101000000", "Ann");
  revision(2, 1, "20240101000001", "Mapped");
  upload("A.png", "20240102000000", "Ann", "by Ann");
  upload("B.png", "20240102000001", "Mapped", "mapped");
  upload("C.png", "20240102000002", "Hidden", "hidden user", upload_kind::current, kDeletedUser);
  plan_settings settings;
  settings.authors["Mapped"] = {"Real Name", "real@example.org"};
  settings.hide_deleted = true;
  const std::vector<planned_commit> commits = plan(settings);
  // The order is r:1, r:2, then A, B and C by time. commits[3] is Mapped's upload, so it takes the
  // authors entry. commits[4] is the hidden uploader's, shown as kHiddenUser because hide_deleted
  // is set.
  ASSERT_EQ(commits.size(), 5u);
  // Ann's upload has the identity of Ann's edit.
  EXPECT_EQ(commits[2].author_name, commits[0].author_name);
  EXPECT_EQ(commits[2].author_email, commits[0].author_email);
  EXPECT_EQ(commits[2].committer_email, commits[0].committer_email);
  EXPECT_EQ(commits[3].author_name, "Real Name");
  EXPECT_EQ(commits[3].author_email, "real@example.org");
  EXPECT_EQ(commits[3].author_email, commits[1].author_email);
  EXPECT_EQ(commits[4].author_name, kHiddenUser);
  EXPECT_EQ(commits[2].date, git_date_seconds("20240102000000"));
}

TEST_F(UploadPlanTest, MessagesAreCleanedSummariesOrNameTheFile) {
  struct message_case {
    const char *comment;
    uint8_t deleted;
    bool hide;
    std::string expected;
  };
  // From the first case: blank lines at the start are dropped, spaces at the end of each line go,
  // and a run of blank lines becomes one. Spaces at the start are kept. An empty or blank summary
  // names the file instead. A hidden comment becomes kHiddenCommentSubject only when hiding is on.
  const message_case cases[] = {
      {"\n\n  new logo  \n\n\nsecond line \n", 0, true, "  new logo\n\nsecond line\n"},
      {"", 0, true, "Upload File:My_logo.png\n"},
      {" \t\n", 0, true, "Upload File:My_logo.png\n"},
      {"secret", kDeletedComment, true, std::string(kHiddenCommentSubject) + "\n"},
      {"secret", kDeletedComment, false, "secret\n"},
  };
  for (const message_case &c : cases) {
    SCOPED_TRACE(c.comment);
    store_.reset(mw_store_create(""));
    files_->clear();
    upload("My_logo.png", "20240101000000", "Ann", c.comment, upload_kind::current, c.deleted);
    plan_settings settings;
    settings.hide_deleted = c.hide;
    const std::vector<planned_commit> commits = plan(settings);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].message, c.expected);
  }
}

// The file sits where its File page's file is, without the page
// extension, in every layout and under every name rule.
TEST_F(UploadPlanTest, FileGoesBesideItsPageInEveryLayout) {
  struct path_case {
    page_layout layout;
    name_rule names;
    const char *extension;
  };
  const path_case cases[] = {
      {page_layout::flat, name_rule::plain, ".wiki"},
      {page_layout::sharded, name_rule::plain, ".wiki"},
      {page_layout::flat, name_rule::portable, ".wiki"},
      {page_layout::sharded, name_rule::portable, ".md"},
      {page_layout::flat, name_rule::plain, ".mediawiki"},
  };
  // The second name holds bytes that the portable rule changes. The third starts with a two-byte
  // letter.
  for (const char *name : {"Logo.png", "A_photo:of*it.JPG",
                           "\xc3\x9c"
                           "ber.svg"}) {
    for (const path_case &c : cases) {
      SCOPED_TRACE(std::string(name) + " " + layout_name(c.layout) + " " + c.extension);
      store_.reset(mw_store_create(""));
      files_->clear();
      page(1, 6, name);
      revision(1, 1, "20240101000000", "Ann");
      upload(name, "20240101000000", "Ann", "");
      plan_settings settings;
      settings.layout = c.layout;
      settings.names = c.names;
      settings.extension = c.extension;
      const std::vector<planned_commit> commits = plan(settings);
      ASSERT_EQ(commits.size(), 2u);
      ASSERT_NE(commits[0].upload, nullptr);
      // The upload and the revision share a second, and the upload comes first, so commits[0] is
      // the file. Its path plus the page extension is the File page's file.
      EXPECT_EQ(commits[0].path + c.extension, commits[1].path);
      EXPECT_EQ(commits[0].path.rfind("File/", 0), 0u);
    }
  }
  store_.reset(mw_store_create(""));
  files_->clear();
  // An upload with no File page still goes under File/.
  upload("Logo.png", "20240101000000", "Ann", "");
  EXPECT_EQ(plan().at(0).path, "File/Logo.png");
}

// "File:A" has the file File/A.wiki, which an upload named "A.wiki" would
// take; a page "File:B.png/x" makes File/B.png a directory.
TEST_F(UploadPlanTest, UploadPathNeverTakesAPageFile) {
  page(1, 6, "A");
  page(2, 6, "B.png/x");
  revision(1, 1, "20240101000000", "Ann");
  revision(2, 2, "20240101000000", "Ann");
  upload("A.wiki", "20240101000001", "Ann", "");
  upload("B.png", "20240101000001", "Ann", "");
  upload("A.wiki", "20240101000002", "Ann", "again");
  // The order is r:1 and r:2 at second 0, then A.wiki and B.png at second 1, then A.wiki again at
  // second 2. A.wiki would take page 1's file, and B.png would take the folder of page 2's file.
  // So each gets "~file" before its last extension.
  const std::vector<planned_commit> commits = plan();
  ASSERT_EQ(commits.size(), 5u);
  std::vector<std::string> page_files;
  for (const planned_commit &c : commits)
    if (c.revision != nullptr) page_files.push_back(c.path);
  EXPECT_EQ(page_files, (std::vector<std::string>{"File/A.wiki", "File/B.png/x.wiki"}));
  EXPECT_EQ(commits[2].path, "File/A~file.wiki");
  EXPECT_EQ(commits[3].path, "File/B~file.png");
  // Versions of one file share its path.
  EXPECT_EQ(commits[4].path, commits[2].path);
}

TEST_F(UploadPlanTest, LeftOutVersions) {
  struct version {
    const char *name;
    upload_kind kind;
    uint8_t deleted;
    const char *path;
  };
  const version versions[] = {
      {"Current.png", upload_kind::current, 0, "/b"},
      {"Old.png", upload_kind::old, 0, "/b"},
      {"Gone.png", upload_kind::deleted, 0, "/b"},
      {"HiddenBytes.png", upload_kind::old, kDeletedText, "/b"},
      {"HiddenComment.png", upload_kind::old, kDeletedComment, "/b"},
      {"NotAtHand.png", upload_kind::current, 0, ""},
  };
  struct settings_case {
    bool hide;
    std::vector<std::string> expected;
  };
  // NotAtHand.png has no bytes and stays out in both cases. With hiding on, the deleted version
  // and the one whose bytes were hidden stay out too, while a hidden comment alone does not drop a
  // version.
  const settings_case cases[] = {
      {true, {"Current.png", "Old.png", "HiddenComment.png"}},
      {false, {"Current.png", "Old.png", "Gone.png", "HiddenBytes.png", "HiddenComment.png"}},
  };
  for (const settings_case &c : cases) {
    SCOPED_TRACE(c.hide);
    store_.reset(mw_store_create(""));
    files_->clear();
    for (const version &v : versions)
      upload(v.name, "20240101000000", "Ann", "", v.kind, v.deleted, v.path);
    plan_settings settings;
    settings.hide_deleted = c.hide;
    std::vector<std::string> names;
    for (const planned_commit &commit : plan(settings)) names.push_back(commit.title);
    EXPECT_EQ(names, c.expected);
  }
  // No folder given, or the File namespace not chosen: no upload at all.
  EXPECT_TRUE(plan({}, false).empty());
  plan_settings outside;
  outside.namespaces = {0};
  EXPECT_TRUE(plan(outside).empty());
  plan_settings inside;
  inside.namespaces = {0, 6};
  // The 5 matches the count when hiding is off, so the default settings leave hidden versions in.
  EXPECT_EQ(plan(inside).size(), 5u);
}

TEST_F(UploadPlanTest, NotesNameTheVersionAndKeepRevisionNotesInPlace) {
  page(1, 6, "Logo.png");
  revision(7, 1, "20240101000010", "Ann");
  revision(8, 1, "20240101000030", "Ann");
  upload("Logo.png", "20240101000020", "Ann", "", upload_kind::current,
         kDeletedComment | kDeletedUser);
  upload("Logo.png", "20240101000005", "Ann", "", upload_kind::old);
  plan_settings settings;
  settings.hide_deleted = true;
  // By time, the old version at 5 s comes first, then r:7 at 10, the current version at 20, then
  // r:8 at 30. commit_note counts positions in this timeline.
  const std::vector<planned_commit> commits = plan(settings);
  ASSERT_EQ(commits.size(), 4u);
  ASSERT_EQ(plan_->timeline_commits(), 4u);
  EXPECT_EQ(plan_->commit_note(0), "mediawiki-upload: Logo.png@20240101000005\n");
  EXPECT_EQ(plan_->commit_note(1), plan_->revision_note(*commits[1].revision));
  EXPECT_EQ(plan_->commit_note(1).rfind("mediawiki-revision: 7\n", 0), 0u);
  // The hidden line names both hidden fields of the current version, comment and user.
  EXPECT_EQ(plan_->commit_note(2),
            "mediawiki-upload: Logo.png@20240101000020\nmediawiki-hidden: comment user\n");
  EXPECT_EQ(plan_->commit_note(3), plan_->revision_note(*commits[3].revision));
  EXPECT_EQ(plan_->commit_note(3).rfind("mediawiki-revision: 8\n", 0), 0u);
}

}  // namespace

namespace {

// This is the attribute line the plan is expected to write for one pattern.
std::string lfs_line(const std::string &pattern) {
  return pattern + " filter=lfs diff=lfs merge=lfs -text\n";
}

// A version of exactly the threshold goes through LFS; .gitattributes comes
// with the first pointer of each new extension, whole, and with no other
// commit.
TEST_F(UploadPlanTest, LfsPointersAndTheAttributesThatNameThem) {
  page(1, 0, "Main");
  revision(10, 1, "20240101000030", "Ann");
  upload("A.png", "20240101000000", "Bob", "");
  upload("B.PNG", "20240101000010", "Bob", "");
  upload("C.png", "20240101000020", "Bob", "");
  upload("D.pdf", "20240101000040", "Bob", "");
  upload("README", "20240101000050", "Bob", "");
  plan_settings lfs;
  lfs.lfs = true;
  lfs.lfs_threshold = 3;  // every version here has 3 bytes
  // The order is A, B, C, r:10, D, README. A brings *.png. B.PNG differs only in case and brings a
  // pattern of its own. C and the revision bring nothing new, so they carry no attributes. D adds
  // *.pdf. README has no extension, so it is named by its rooted path. Each new file repeats every
  // earlier line.
  const std::vector<planned_commit> commits = plan(lfs);
  ASSERT_EQ(commits.size(), 6u);
  const std::string png = lfs_line("*.png"), upper = lfs_line("*.PNG");
  const std::vector<std::string> attributes = {
      png,
      png + upper,
      "",
      "",
      png + upper + lfs_line("*.pdf"),
      png + upper + lfs_line("*.pdf") + lfs_line("/File/README")};
  for (size_t i = 0; i < commits.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(commits[i].attributes, attributes[i]);
    EXPECT_EQ(commits[i].lfs_pointer, commits[i].upload != nullptr);
  }

  // At 4 bytes no 3-byte version reaches the threshold, so no pointers and no .gitattributes are
  // written.
  lfs.lfs_threshold = 4;
  for (const planned_commit &c : plan(lfs)) {
    EXPECT_FALSE(c.lfs_pointer);
    EXPECT_EQ(c.attributes, "");
  }
  // With default settings LFS is off, whatever the sizes.
  for (const planned_commit &c : plan()) EXPECT_FALSE(c.lfs_pointer);
}

}  // namespace
