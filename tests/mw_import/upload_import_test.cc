// Upload versions imported by both engines: the bytes read from where they
// are kept (a whole file, or a stretch of a larger one), the uploader, the
// time, the summary and the note of each commit, the same commit ids from
// either engine, and a file that is not what it should be stops the import.
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "mw_plan/git_identity.h"
#include "mw_repo/verify.h"
#include "support/upload_rows.h"

namespace {

using export_testing::ExportTest;
using testing_support::git_out;
using testing_support::read_file;
using testing_support::write_file;

// Bytes of every value, NULs and CRs included, and more than one block.
std::string binary_bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 253) & 0xff);
  return bytes;
}

class UploadImportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    old_logo_ = binary_bytes(1000, 1);
    new_logo_ = binary_bytes((size_t{1} << 20) * 2 + 77, 2);  // past two blocks
    notes_ = "plain text\r\nwith CRLF\n";
    write_file(tmp_ / "old_logo", old_logo_);
    write_file(tmp_ / "new_logo", new_logo_);
    // A stretch of a larger file, as an export's contents are spooled.
    write_file(tmp_ / "spool", "before" + notes_ + "after");
    files_ = std::make_shared<std::vector<upload_bytes>>(std::vector<upload_bytes>{
        {tmp_ / "new_logo", 0, new_logo_.size()},
        {tmp_ / "old_logo", 0, old_logo_.size()},
        {tmp_ / "spool", 6, notes_.size()},
    });
  }

  // The same history in any store.
  static void fill(mw_store_t *store) {
    ASSERT_EQ(mw_store_add_page(store, 1, 6, "Logo.png"), 0);
    ASSERT_EQ(mw_store_add_revision(store, 5, 1, 5, "20240102000000", "Ann", "describe"), 0);
    ASSERT_EQ(mw_store_add_text(store, 5, "A logo.", 7), 0);
    const auto add = [&](const char *name, const char *ts, const char *user, const char *comment,
                         upload_kind kind, uint64_t size) {
      ASSERT_EQ(mw_store_add_upload(store, upload_row(name, ts, user, comment, kind, 0, size)), 0);
    };
    add("Logo.png", "20240103000000", "Bob", "", upload_kind::current, 0);
    add("Logo.png", "20240102000000", "Ann", "first logo", upload_kind::old, 0);
    add("Release_notes.txt", "20240104000000", "Ann", "notes", upload_kind::current, 0);
  }

  int import(const std::string &root, mw_engine engine, bool lfs = false,
             uint64_t lfs_threshold = 0) {
    unique_store store = new_store(root);
    fill(store.get());
    mw_export_settings settings;
    settings.engine = engine;
    settings.planning.upload_files = files_;
    settings.planning.lfs = lfs;
    settings.planning.lfs_threshold = lfs_threshold;
    return mw_git_export(store.get(), root.c_str(), nullptr, err_, sizeof err_, settings);
  }

  std::string old_logo_, new_logo_, notes_;
  std::shared_ptr<std::vector<upload_bytes>> files_;
};

TEST_F(UploadImportTest, BothEnginesRecordEveryVersionAlike) {
  std::map<mw_engine, std::string> heads;
  for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
    const std::string root = tmp_ / (engine == mw_engine::fast ? "fast" : "commands");
    SCOPED_TRACE(root);
    ASSERT_EQ(import(root, engine), 0) << err_;
    const auto git = [&](const std::vector<std::string> &args) { return git_out(root, args); };
    // Oldest first: Ann's upload before her edit of the same second.
    const std::string ids = git({"rev-list", "--reverse", "HEAD"});
    ASSERT_EQ(ids.size(), 4u * 41);
    std::vector<std::string> commit(4);
    for (size_t i = 0; i < 4; ++i) commit[i] = ids.substr(i * 41, 40);
    EXPECT_EQ(git({"cat-file", "blob", commit[0] + ":File/Logo.png"}), old_logo_);
    EXPECT_EQ(git({"cat-file", "blob", commit[1] + ":File/Logo.png.wiki"}), "A logo.");
    EXPECT_EQ(git({"cat-file", "blob", commit[2] + ":File/Logo.png"}), new_logo_);
    EXPECT_EQ(git({"cat-file", "blob", commit[3] + ":File/Release_notes.txt"}), notes_);
    EXPECT_EQ(git({"ls-tree", "-r", "--name-only", commit[3]}),
              "File/Logo.png\nFile/Logo.png.wiki\nFile/Release_notes.txt\n");
    const auto show = [&](const std::string &id) {
      return git({"show", "-s", "--format=%an <%ae>|%at|%B", id});
    };
    std::string ann = git({"show", "-s", "--format=%an <%ae>", commit[1]});
    ann.resize(ann.find('\n'));
    EXPECT_EQ(show(commit[0]),
              ann + "|" + std::to_string(git_date_seconds("20240102000000")) + "|first logo\n\n");
    EXPECT_EQ(
        show(commit[2]).substr(show(commit[2]).find('|')),
        "|" + std::to_string(git_date_seconds("20240103000000")) + "|Upload File:Logo.png\n\n");
    EXPECT_NE(show(commit[2]).substr(0, 3), "Ann");
    EXPECT_EQ(git({"notes", "--ref=tessel", "show", commit[0]}),
              "mediawiki-upload: Logo.png@20240102000000\n");
    EXPECT_EQ(git({"notes", "--ref=tessel", "show", commit[1]}),
              "mediawiki-revision: 5\nmediawiki-page: 1\n");
    EXPECT_EQ(git({"notes", "--ref=tessel", "show", commit[3]}),
              "mediawiki-upload: Release_notes.txt@20240104000000\n");
    // The work tree follows the branch.
    EXPECT_EQ(read_file(root + "/File/Logo.png"), new_logo_);
    EXPECT_EQ(read_file(root + "/File/Release_notes.txt"), notes_);
    EXPECT_EQ(git({"status", "--porcelain"}), "");
    heads[engine] = commit[3];
  }
  EXPECT_EQ(heads[mw_engine::fast], heads[mw_engine::commands]);
}

// A file shorter than the version it should hold, or gone, is no blob of
// what is there: the import fails and names it.
TEST_F(UploadImportTest, FileNotAsTheDumpSaysFailsTheImport) {
  struct broken_case {
    const char *name;
    upload_bytes where;
  };
  const broken_case cases[] = {
      {"shorter", {tmp_ / "old_logo", 0, 1001}},
      {"stretch past the end", {tmp_ / "spool", 10, notes_.size() + 2}},
      {"missing", {tmp_ / "no_such_file", 0, 3}},
  };
  for (const broken_case &c : cases) {
    for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
      const std::string root =
          tmp_ / (std::string(c.name) + (engine == mw_engine::fast ? "-fast" : "-commands"));
      SCOPED_TRACE(root);
      (*files_)[1] = c.where;
      EXPECT_NE(import(root, engine), 0);
      EXPECT_NE(std::string(err_).find(c.where.path), std::string::npos) << err_;
      // Nothing of the version's commit on the branch.
      EXPECT_EQ(git_out(root, {"rev-list", "--all"}), "");
    }
  }
}

// Updates: a later dump of the same wiki, with one more version of the
// logo and the release notes deleted (their version now in the archive),
// and optionally one more revision after the new logo.
class UploadUpdateTest : public UploadImportTest {
 protected:
  void SetUp() override {
    UploadImportTest::SetUp();
    newest_logo_ = binary_bytes(3000, 3);
    write_file(tmp_ / "newest_logo", newest_logo_);
    later_files_ = std::make_shared<std::vector<upload_bytes>>(std::vector<upload_bytes>{
        {tmp_ / "newest_logo", 0, newest_logo_.size()},
        {tmp_ / "new_logo", 0, new_logo_.size()},
        {tmp_ / "old_logo", 0, old_logo_.size()},
        {tmp_ / "spool", 6, notes_.size()},
    });
  }

  static void fill_later(mw_store_t *store, bool new_revision) {
    ASSERT_EQ(mw_store_add_page(store, 1, 6, "Logo.png"), 0);
    ASSERT_EQ(mw_store_add_revision(store, 5, 1, 5, "20240102000000", "Ann", "describe"), 0);
    ASSERT_EQ(mw_store_add_text(store, 5, "A logo.", 7), 0);
    if (new_revision) {
      ASSERT_EQ(mw_store_add_revision(store, 6, 1, 6, "20240106000000", "Cy", "redraw"), 0);
      ASSERT_EQ(mw_store_add_text(store, 6, "The logo.", 9), 0);
    }
    const auto add = [&](const char *name, const char *ts, const char *user, const char *comment,
                         upload_kind kind) {
      ASSERT_EQ(mw_store_add_upload(store, upload_row(name, ts, user, comment, kind)), 0);
    };
    add("Logo.png", "20240105000000", "Cy", "newest logo", upload_kind::current);
    add("Logo.png", "20240103000000", "Bob", "", upload_kind::old);
    add("Logo.png", "20240102000000", "Ann", "first logo", upload_kind::old);
    add("Release_notes.txt", "20240104000000", "Ann", "notes", upload_kind::deleted);
  }

  enum class dump { earlier, later, later_without_revision };

  int import_into(const std::string &root, dump which, mw_engine engine, bool with_files = true,
                  bool lfs = false) {
    unique_store store = new_store(root);
    if (which == dump::earlier)
      fill(store.get());
    else
      fill_later(store.get(), which == dump::later);
    mw_export_settings settings;
    settings.engine = engine;
    settings.continues_branch = true;
    settings.planning.hide_deleted = true;
    if (with_files) settings.planning.upload_files = which == dump::earlier ? files_ : later_files_;
    settings.planning.lfs = lfs;
    settings.planning.lfs_threshold = 0;
    err_[0] = '\0';
    return mw_git_export(store.get(), root.c_str(), nullptr, err_, sizeof err_, settings);
  }

  // The upload lines of every note on the branch, sorted.
  static std::vector<std::string> upload_notes(const std::string &root) {
    const std::string out = git_out(root, {"log", "--notes=tessel", "--format=%N", "HEAD"});
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      if (out.compare(at, 17, "mediawiki-upload:") == 0) lines.push_back(out.substr(at, end - at));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  std::string newest_logo_;
  std::shared_ptr<std::vector<upload_bytes>> later_files_;
};

TEST_F(UploadUpdateTest, UpdateEndsLikeAFreshImportOfTheLaterDump) {
  for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
    const std::string name = engine == mw_engine::fast ? "fast" : "commands";
    const std::string updated = tmp_ / (name + "-updated"), fresh = tmp_ / (name + "-fresh");
    SCOPED_TRACE(name);
    ASSERT_EQ(import_into(updated, dump::earlier, engine), 0) << err_;
    std::string before = git_out(updated, {"rev-parse", "HEAD"});
    before.pop_back();
    ASSERT_EQ(import_into(updated, dump::later, engine), 0) << err_;
    ASSERT_EQ(import_into(fresh, dump::later, engine), 0) << err_;

    EXPECT_EQ(git_out(updated, {"ls-tree", "-r", "HEAD"}),
              git_out(fresh, {"ls-tree", "-r", "HEAD"}));
    EXPECT_EQ(git_out(updated, {"ls-tree", "-r", "--name-only", "HEAD"}),
              "File/Logo.png\nFile/Logo.png.wiki\n");
    EXPECT_EQ(read_file(updated + "/File/Logo.png"), newest_logo_);
    EXPECT_FALSE(std::filesystem::exists(updated + "/File/Release_notes.txt"));
    // Only what the branch did not hold: the newest logo, the revision
    // after it, and the removal, in that order on top of the old head.
    EXPECT_EQ(git_out(updated, {"log", "--reverse", "--format=%s", before + "..HEAD"}),
              "newest logo\nredraw\nRemove the uploaded files deleted from the wiki\n");
    std::vector<std::string> expected = upload_notes(fresh);
    expected.push_back("mediawiki-upload: Release_notes.txt@20240104000000");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(upload_notes(updated), expected);
    EXPECT_EQ(expected.size(), 4u);

    // The kept holdings name the new version: the same dump again is
    // nothing new.
    const std::string head = git_out(updated, {"rev-parse", "HEAD"});
    ASSERT_EQ(import_into(updated, dump::later, engine), 0) << err_;
    EXPECT_EQ(git_out(updated, {"rev-parse", "HEAD"}), head);
  }
}

// A branch an import without uploads wrote gets them, and its page
// commits stay as they were.
TEST_F(UploadUpdateTest, BranchWithoutUploadsGetsThemWithoutItsPagesAgain) {
  for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
    const std::string name = engine == mw_engine::fast ? "fast" : "commands";
    const std::string updated = tmp_ / (name + "-updated"), fresh = tmp_ / (name + "-fresh");
    SCOPED_TRACE(name);
    ASSERT_EQ(import_into(updated, dump::earlier, engine, false), 0) << err_;
    const std::string pages = git_out(updated, {"rev-list", "HEAD"});
    ASSERT_EQ(pages.size(), 41u);
    ASSERT_EQ(import_into(updated, dump::earlier, engine), 0) << err_;
    ASSERT_EQ(import_into(fresh, dump::earlier, engine), 0) << err_;
    const std::string all = git_out(updated, {"rev-list", "--reverse", "HEAD"});
    ASSERT_EQ(all.size(), 4u * 41);
    EXPECT_EQ(all.substr(0, 41), pages);
    EXPECT_EQ(git_out(updated, {"ls-tree", "-r", "HEAD"}),
              git_out(fresh, {"ls-tree", "-r", "HEAD"}));
    EXPECT_EQ(upload_notes(updated), upload_notes(fresh));
    EXPECT_EQ(git_out(updated, {"log", "--format=%s", "-3"}),
              "notes\nUpload File:Logo.png\nfirst logo\n");
  }
}

// The lines the branch's .gitattributes holds for its own pointers stay
// when an update's pointer comes: they are added to, never replaced.
TEST_F(UploadUpdateTest, AnUpdatesPointerKeepsTheAttributesOfTheHeldOnes) {
  for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
    const std::string root = tmp_ / (engine == mw_engine::fast ? "lfs-fast" : "lfs-commands");
    SCOPED_TRACE(root);
    ASSERT_EQ(import_into(root, dump::earlier, engine, true, true), 0) << err_;
    const std::string both =
        "*.png filter=lfs diff=lfs merge=lfs -text\n*.txt filter=lfs diff=lfs merge=lfs -text\n";
    ASSERT_EQ(git_out(root, {"show", "HEAD:.gitattributes"}), both);
    ASSERT_EQ(import_into(root, dump::later, engine, true, true), 0) << err_;
    EXPECT_EQ(git_out(root, {"log", "-1", "--format=%s", "--", "File/Logo.png"}), "newest logo\n");
    EXPECT_EQ(git_out(root, {"show", "HEAD:.gitattributes"}), both);
    EXPECT_EQ(git_out(root, {"show", "HEAD:File/Logo.png"}).rfind("version https://git-lfs", 0),
              0u);
  }
}

// A dump older than the branch's newest logo would take the logo back.
TEST_F(UploadUpdateTest, DumpLackingAHeldVersionIsRefused) {
  const std::string root = tmp_ / "refused";
  ASSERT_EQ(import_into(root, dump::later_without_revision, mw_engine::fast), 0) << err_;
  const std::string head = git_out(root, {"rev-parse", "HEAD"});
  EXPECT_NE(import_into(root, dump::earlier, mw_engine::fast), 0);
  EXPECT_NE(std::string(err_).find("lacks 1 upload version(s)"), std::string::npos) << err_;
  EXPECT_NE(std::string(err_).find("Logo.png@20240105000000"), std::string::npos) << err_;
  EXPECT_EQ(git_out(root, {"rev-parse", "HEAD"}), head);
}

// verify checks every upload version: its noted commit, and the bytes the
// file ends with.
TEST_F(UploadUpdateTest, VerifyFindsAChangedFileAndAVersionWithoutItsCommit) {
  const std::string root = tmp_ / "verified";
  ASSERT_EQ(import_into(root, dump::later, mw_engine::fast), 0) << err_;
  const auto verify = [&](verify_result *result) {
    unique_store store = new_store(tmp_ / "verify");
    fill_later(store.get(), true);
    verify_settings settings;
    settings.planning.hide_deleted = true;
    settings.planning.upload_files = later_files_;
    mw_failure failure;
    ASSERT_EQ(verify_history(*store, root.c_str(), settings, result, &failure), 0)
        << failure.library_message();
  };
  verify_result result;
  verify(&result);
  EXPECT_TRUE(result.matches()) << (result.differences.empty() ? "" : result.differences[0]);
  EXPECT_EQ(result.uploads, 3u);
  EXPECT_EQ(result.noted_uploads, 3u);
  EXPECT_EQ(result.upload_files, 1u);
  EXPECT_EQ(result.matching_upload_files, 1u);

  // Bytes of the same size, one of them changed.
  std::string changed = newest_logo_;
  changed[1234] = static_cast<char>(changed[1234] ^ 1);
  write_file(tmp_ / "changed_logo", changed);
  (*later_files_)[0] = {tmp_ / "changed_logo", 0, changed.size()};
  verify(&result);
  ASSERT_EQ(result.difference_count, 1u);
  EXPECT_EQ(result.differences[0],
            "File/Logo.png: the bytes differ; it should hold the version of 20240105000000 of "
            "File:Logo.png");
  (*later_files_)[0] = {tmp_ / "newest_logo", 0, newest_logo_.size()};

  std::string bob = git_out(root, {"log", "--format=%H", "--grep=^Upload File:Logo.png$"});
  ASSERT_EQ(bob.size(), 41u);
  bob.pop_back();
  git_out(root, {"notes", "--ref=tessel", "remove", bob});
  verify(&result);
  ASSERT_EQ(result.difference_count, 1u);
  EXPECT_EQ(result.differences[0],
            "upload version Logo.png@20240103000000 has no commit noted on refs/notes/tessel");
  EXPECT_EQ(result.noted_uploads, 2u);
}

std::string sha256_hex(const std::string &bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr), 1);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    char two[3];
    snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

bool have_git_lfs() {
  return testing_support::run_command({"git", "lfs", "version"}).exit_code == 0;
}

// Over the threshold, the new logo becomes a pointer whose object is in
// the repository; the old logo and the notes, under it, stay as they are.
// Both engines make the same commits, and git-lfs itself finds nothing
// wrong.
TEST_F(UploadImportTest, LfsPointersForLargeVersionsAlikeFromBothEngines) {
  const std::string oid = sha256_hex(new_logo_);
  const std::string pointer = "version https://git-lfs.github.com/spec/v1\noid sha256:" + oid +
                              "\nsize " + std::to_string(new_logo_.size()) + "\n";
  const std::string attributes = "*.png filter=lfs diff=lfs merge=lfs -text\n";
  std::map<mw_engine, std::string> heads;
  for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
    const std::string root = tmp_ / (engine == mw_engine::fast ? "lfs-fast" : "lfs-commands");
    SCOPED_TRACE(root);
    ASSERT_EQ(import(root, engine, true, 2000), 0) << err_;
    const auto git = [&](const std::vector<std::string> &args) { return git_out(root, args); };
    const std::string ids = git({"rev-list", "--reverse", "HEAD"});
    ASSERT_EQ(ids.size(), 4u * 41);
    std::vector<std::string> commit(4);
    for (size_t i = 0; i < 4; ++i) commit[i] = ids.substr(i * 41, 40);
    EXPECT_EQ(git({"cat-file", "blob", commit[0] + ":File/Logo.png"}), old_logo_);
    EXPECT_EQ(git({"ls-tree", "--name-only", commit[1]}), "File\n");
    EXPECT_EQ(git({"cat-file", "blob", commit[2] + ":File/Logo.png"}), pointer);
    EXPECT_EQ(git({"cat-file", "blob", commit[2] + ":.gitattributes"}), attributes);
    EXPECT_EQ(git({"cat-file", "blob", commit[3] + ":File/Release_notes.txt"}), notes_);
    EXPECT_EQ(git({"ls-tree", "-r", "--name-only", commit[3]}),
              ".gitattributes\nFile/Logo.png\nFile/Logo.png.wiki\nFile/Release_notes.txt\n");
    const std::string object = git({"rev-parse", "--git-common-dir"});
    const std::string common = root + "/" + object.substr(0, object.size() - 1);
    EXPECT_EQ(
        read_file(common + "/lfs/objects/" + oid.substr(0, 2) + "/" + oid.substr(2, 2) + "/" + oid),
        new_logo_);
    // The work tree holds what a checkout without the objects fetched does.
    EXPECT_EQ(read_file(root + "/File/Logo.png"), pointer);
    EXPECT_EQ(read_file(root + "/.gitattributes"), attributes);
    EXPECT_EQ(git({"status", "--porcelain"}), "");
    if (have_git_lfs()) {
      git({"lfs", "fsck"});
      // Checked out through git-lfs, the file is the logo's bytes again.
      git({"lfs", "checkout"});
      EXPECT_EQ(read_file(root + "/File/Logo.png"), new_logo_);
    }
    heads[engine] = commit[3];
  }
  EXPECT_EQ(heads[mw_engine::fast], heads[mw_engine::commands]);
  if (!have_git_lfs()) GTEST_SKIP() << "git-lfs is not installed: git lfs fsck not run";
}

// A threshold of 0 sends every version; each extension gets its line when
// its first version comes.
TEST_F(UploadImportTest, LfsThresholdZeroSendsEveryVersion) {
  const std::string root = tmp_ / "lfs-all";
  ASSERT_EQ(import(root, mw_engine::fast, true, 0), 0) << err_;
  const auto git = [&](const std::vector<std::string> &args) { return git_out(root, args); };
  EXPECT_EQ(git({"cat-file", "blob", "HEAD:.gitattributes"}),
            "*.png filter=lfs diff=lfs merge=lfs -text\n"
            "*.txt filter=lfs diff=lfs merge=lfs -text\n");
  EXPECT_EQ(git({"cat-file", "blob", "HEAD~1:.gitattributes"}),
            "*.png filter=lfs diff=lfs merge=lfs -text\n");
  const std::string notes_oid = sha256_hex(notes_);
  EXPECT_EQ(git({"cat-file", "blob", "HEAD:File/Release_notes.txt"}),
            "version https://git-lfs.github.com/spec/v1\noid sha256:" + notes_oid + "\nsize " +
                std::to_string(notes_.size()) + "\n");
  EXPECT_EQ(read_file(root + "/.git/lfs/objects/" + notes_oid.substr(0, 2) + "/" +
                      notes_oid.substr(2, 2) + "/" + notes_oid),
            notes_);
  EXPECT_EQ(git({"notes", "--ref=tessel", "show", "HEAD"}),
            "mediawiki-upload: Release_notes.txt@20240104000000\n");
}

// A link planted in .git/lfs is never followed: the import fails before
// any commit, and nothing lands where the link points.
TEST_F(UploadImportTest, LfsLinkPlantedInTheObjectStoreIsRefused) {
  for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
    const std::string root = tmp_ / (engine == mw_engine::fast ? "link-fast" : "link-commands");
    const std::string elsewhere = tmp_ / (engine == mw_engine::fast ? "else-fast" : "else-cmd");
    SCOPED_TRACE(root);
    git_out(tmp_.path(), {"init", "-q", root});
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/.git/lfs").c_str(), 0755), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (root + "/.git/lfs/objects").c_str()), 0);
    // The first version, of 1000 bytes, already goes through LFS.
    EXPECT_NE(import(root, engine, true, 500), 0);
    EXPECT_NE(std::string(err_).find("lfs"), std::string::npos) << err_;
    EXPECT_EQ(git_out(root, {"rev-list", "--all"}), "");
    EXPECT_EQ(testing_support::run_command({"find", elsewhere, "-mindepth", "1"}).out, "");
  }
}

}  // namespace
