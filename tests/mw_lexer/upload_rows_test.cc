// Rows of the upload tables become upload records, whether the dump is
// read for an import or only counted.
#include <gtest/gtest.h>
#include <yyjson.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "support/test_support.h"

namespace {

struct upload_row {
  upload_kind kind;
  std::string name, archive, timestamp, user, comment, sha1;
  uint64_t size;
  int deleted;
  std::string deleted_time = "";
};

std::vector<upload_row> records_of(const mw_store_t &store) {
  std::vector<upload_row> out;
  for (size_t i = 0; i < store.uploads.size(); ++i) {
    const mw_upload_t &u = store.uploads[i];
    out.push_back({u.kind, mw_store_upload_name(&store, u), mw_store_upload_archive(&store, u),
                   mw_store_upload_timestamp(&store, u).text, mw_store_upload_user(&store, u),
                   mw_store_upload_comment(&store, u), mw_store_upload_sha1(&store, u), u.size(),
                   u.deleted, mw_store_upload_deleted_timestamp(&store, u).text});
  }
  return out;
}

void expect_same(const std::vector<upload_row> &got, const std::vector<upload_row> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("upload " + std::to_string(i) + " " + want[i].name);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].archive, want[i].archive);
    EXPECT_EQ(got[i].timestamp, want[i].timestamp);
    EXPECT_EQ(got[i].user, want[i].user);
    EXPECT_EQ(got[i].comment, want[i].comment);
    EXPECT_EQ(got[i].sha1, want[i].sha1);
    EXPECT_EQ(got[i].size, want[i].size);
    EXPECT_EQ(got[i].deleted, want[i].deleted);
    EXPECT_EQ(got[i].deleted_time, want[i].deleted_time);
  }
}

std::string fixture(const char *name) {
  return testing_support::read_file(std::string(TESSEL_TEST_FIXTURES) + "/uploads/" + name);
}

constexpr auto kCurrent = upload_kind::current;
constexpr auto kOld = upload_kind::old;
constexpr auto kDeleted = upload_kind::deleted;

// Each fixture read for an import gives these records; counted, the same
// versions and bytes.
TEST(UploadRows, EachGenerationsRowsBecomeTheirRecords) {
  const struct {
    const char *fixture;
    std::vector<upload_row> want;
  } cases[] = {
      // Prefixed tables, links to actor and comment rows that come later;
      // a link to a row the dump lacks leaves the default user and no
      // summary; a size past 32 bits.
      {"linked.sql",
       {{kCurrent, "Map.png", "", "20230305110000", "Carol", "Bigger map", "abc", 5000000000, 0},
        {kCurrent, "Lost.png", "", "20230306000000", "MediaWiki User", "", "def", 7, 0},
        {kOld, "Map.png", "20230305110000!Map.png", "20230301090000", "Dave Jones", "First map",
         "ghi", 300, 2},
        {kDeleted, "Old_logo.jpg", "jkl.jpg", "20230302000000", "Dave Jones", "First map", "jkl",
         40, 0, "20240101000000"}}},
      // Before actors and comments: the names and summaries in the rows.
      {"legacy.sql",
       {{kCurrent, "Map.png", "", "20230305110000", "Dave Jones", "Bigger map", "abc", 1200, 0},
        {kOld, "Map.png", "20230305110000!Map.png", "20230301090000", "Carol", "First map", "ghi",
         300, 4}}},
      // 1.44's file and filerevision: the file row names its versions and
      // tells the latest from the older ones and a deleted file's; a
      // version of a file the dump lacks has no name, and no archive name
      // makes it current.
      {"file-tables.sql",
       {{kOld, "Map.png", "20230305110000!Map.png", "20230301090000", "Dave Jones", "First map",
         "ghi", 300, 2},
        {kCurrent, "Map.png", "", "20230305110000", "Carol", "Bigger map", "abc", 1200, 0},
        {kDeleted, "Gone.png", "", "20230302000000", "Dave Jones", "First map", "jkl", 40, 0},
        {kCurrent, "", "", "20230303000000", "Carol", "", "mno", 5, 0}}},
      // Both sets of tables: a version the older tables hold is read from
      // them only; the one only filerevision holds is read from it.
      {"both-tables.sql",
       {{kCurrent, "Map.png", "", "20230305110000", "Carol", "Bigger map", "abc", 1200, 0},
        {kOld, "Map.png", "20230305110000!Map.png", "20230301090000", "Dave Jones", "First map",
         "ghi", 300, 0},
        {kCurrent, "Map.png", "", "20230306000000", "Carol", "Smaller map", "pqr", 70, 0}}},
      // The summary in image_comment_temp, under the file's name; the
      // row's own summary kept; none anywhere, none.
      {"comment-temp.sql",
       {{kCurrent, "Map.png", "", "20230305110000", "Carol", "Bigger map", "abc", 1200, 0},
        {kCurrent, "Logo.png", "", "20230305120000", "Carol", "Own words", "def", 10, 0},
        {kCurrent, "Plain.png", "", "20230305130000", "Carol", "", "ghi", 20, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    unique_store imported(mw_store_create(nullptr));
    const auto read = lexer_test::scan_text(imported.get(), fixture(c.fixture), 1);
    ASSERT_FALSE(read.reading.failure.failed()) << read.reading.failure.library_message();
    expect_same(records_of(*imported), c.want);

    upload_tally want;
    for (const upload_row &r : c.want) {
      (r.kind == kCurrent ? want.current : r.kind == kOld ? want.old : want.deleted) += 1;
      want.bytes += r.size;
    }
    unique_store counted(mw_store_create(nullptr));
    lexer_test::scan_text(counted.get(), fixture(c.fixture), 0);
    const upload_tally got = mw_store_upload_tally(*counted);
    EXPECT_EQ(got.current, want.current);
    EXPECT_EQ(got.old, want.old);
    EXPECT_EQ(got.deleted, want.deleted);
    EXPECT_EQ(got.bytes, want.bytes);
  }
}

// An upload table whose columns the dump never names still counts its
// versions, rather than passing over them; one of another application
// (none of MediaWiki's columns) is no upload table.
TEST(UploadRows, RowsOfUnnamedColumnsAreCountedAndForeignTablesAreNot) {
  const struct {
    const char *sql;
    uint64_t versions;
  } cases[] = {
      {"INSERT INTO `image` VALUES ('A.png',1,'x'),('B.png',2,'y');", 2},
      {"CREATE TABLE `oldimage` (`id` int, `path` blob);\n"
       "INSERT INTO `oldimage` VALUES (1,'a');",
       0},
      {"INSERT INTO `filearchive` (`fa_name`,`fa_size`) VALUES ('C.png',5);", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    for (int mode : {0, 1}) {
      unique_store store(mw_store_create(nullptr));
      const auto read = lexer_test::scan_text(store.get(), c.sql, mode);
      EXPECT_FALSE(read.reading.failure.failed()) << read.reading.failure.library_message();
      EXPECT_EQ(mw_store_upload_tally(*store).versions(), c.versions) << "mode " << mode;
    }
  }
}

// A bad id in a column an upload row links by: inspect reads on past it,
// counting the version, as it reads on past a revision's bad rev_actor; an
// import refuses the dump for either, naming the column.
TEST(UploadRows, ABadLinkIdStopsAnImportButNotACount) {
  const struct {
    const char *sql;
    const char *column;
    uint64_t versions;
  } cases[] = {
      {"INSERT INTO `image` (`img_name`,`img_size`,`img_actor`,`img_timestamp`) "
       "VALUES ('A.png',3,'x','20230101000000');",
       "img_actor", 1},
      {"INSERT INTO `oldimage` (`oi_name`,`oi_description_id`) VALUES ('A.png',-1);",
       "oi_description_id", 1},
      {"INSERT INTO `filearchive` (`fa_name`,`fa_actor`) VALUES ('A.png',99999999999);", "fa_actor",
       1},
      {"INSERT INTO `filerevision` (`fr_id`,`fr_file`,`fr_archive_name`) VALUES (1,'one','');",
       "fr_file", 1},
      {"INSERT INTO `file` (`file_id`,`file_name`,`file_latest`) VALUES (1,'A.png','x');",
       "file_latest", 0},
      {"INSERT INTO `revision` (`rev_id`,`rev_page`,`rev_actor`,`rev_timestamp`) "
       "VALUES (1,1,'x','20230101000000');",
       "rev_actor", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    unique_store counted(mw_store_create(nullptr));
    const auto count = lexer_test::scan_text(counted.get(), c.sql, 0);
    EXPECT_FALSE(count.reading.failure.failed()) << count.reading.failure.library_message();
    EXPECT_EQ(mw_store_upload_tally(*counted).versions(), c.versions);

    unique_store imported(mw_store_create(nullptr));
    const auto import = lexer_test::scan_text(imported.get(), c.sql, 1);
    ASSERT_TRUE(import.reading.failure.failed());
    EXPECT_NE(import.reading.failure.library_message().find(c.column), std::string::npos)
        << import.reading.failure.library_message();
  }
}

// The same database dumped twice: each upload version is kept once; two
// rows of one version (kind, name, time, archive name) that differ refuse
// the dump, as two rows of one revision do, and leave the store as read.
TEST(UploadRows, VersionsGivenTwiceAreKeptOnceAndDifferingOnesRefused) {
  unique_store once(mw_store_create(nullptr));
  lexer_test::scan_text(once.get(), fixture("legacy.sql"), 1);
  unique_store store(mw_store_create(nullptr));
  const auto read =
      lexer_test::scan_text(store.get(), fixture("legacy.sql") + fixture("legacy.sql"), 1);
  ASSERT_FALSE(read.reading.failure.failed()) << read.reading.failure.library_message();
  ASSERT_EQ(store->uploads.size(), 4u);
  uint64_t pages = 0, revisions = 0, uploads = 0;
  EXPECT_EQ(mw_store_drop_repeated_rows(store.get(), &pages, &revisions, &uploads), "");
  EXPECT_EQ(uploads, 2u);
  expect_same(records_of(*store), records_of(*once));

  const struct {
    const char *second;
    const char *named;
  } differing[] = {
      {"('Map.png',1200,'x','20230305110000')", "File:Map.png of 20230305110000"},
      {"('Map.png',1201,'abc','20230305110000')", "1201 bytes"},
  };
  for (const auto &c : differing) {
    SCOPED_TRACE(c.second);
    const std::string sql =
        std::string(
            "INSERT INTO `image` (`img_name`,`img_size`,`img_sha1`,`img_timestamp`) "
            "VALUES ('Map.png',1200,'abc','20230305110000'),") +
        c.second + ";";
    unique_store s(mw_store_create(nullptr));
    ASSERT_FALSE(lexer_test::scan_text(s.get(), sql, 1).reading.failure.failed());
    const std::string message = mw_store_drop_repeated_rows(s.get(), &pages, &revisions, &uploads);
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_EQ(s->uploads.size(), 2u);
  }
}

const char *text_of(yyjson_val *obj, const char *key) {
  const char *t = yyjson_get_str(yyjson_obj_get(obj, key));
  return t != nullptr ? t : "";
}

// Every upload version of a real wiki, as its live database had it.
TEST(UploadRows, ARealWikisVersionsMatchItsDatabase) {
  const std::string folder = testing_support::real_world_dir();
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  const std::string truth_path = folder + "/mw1.39-uploads-truth.json";
  yyjson_doc *truth = yyjson_read_file(truth_path.c_str(), 0, nullptr, nullptr);
  if (truth == nullptr) GTEST_SKIP() << truth_path << " not found";
  std::vector<upload_row> want;
  yyjson_val *uploads = yyjson_obj_get(yyjson_doc_get_root(truth), "uploads");
  size_t i, n;
  yyjson_val *u;
  yyjson_arr_foreach(uploads, i, n, u) {
    const std::string kind = text_of(u, "kind");
    const upload_kind k = kind == "image" ? kCurrent : kind == "oldimage" ? kOld : kDeleted;
    want.push_back({k, text_of(u, "name"),
                    k == kDeleted ? text_of(u, "fa_storage_key") : text_of(u, "archive_name"),
                    text_of(u, "timestamp"), text_of(u, "actor_name"), text_of(u, "comment_text"),
                    text_of(u, "sha1_base36"), yyjson_get_uint(yyjson_obj_get(u, "size")),
                    static_cast<int>(yyjson_get_uint(yyjson_obj_get(u, "deleted"))),
                    text_of(u, "fa_deleted_timestamp")});
  }
  yyjson_doc_free(truth);
  ASSERT_EQ(want.size(), 10u);

  unique_store store(mw_store_create(nullptr));
  const auto read = lexer_test::scan_text(
      store.get(), testing_support::read_file(folder + "/mw1.39-uploads-wiki.sql"), 1);
  ASSERT_FALSE(read.reading.failure.failed()) << read.reading.failure.library_message();
  // The truth is ordered by name and time; the dump by table.
  std::vector<upload_row> got = records_of(*store);
  const auto order = [](const upload_row &a, const upload_row &b) {
    return a.name != b.name ? a.name < b.name : a.timestamp < b.timestamp;
  };
  std::sort(got.begin(), got.end(), order);
  std::sort(want.begin(), want.end(), order);
  expect_same(got, want);
}

}  // namespace
