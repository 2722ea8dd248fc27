// The inspection report: its exact text, its defaults, and what makes it
// "{}".
#include <gtest/gtest.h>
#include <yyjson.h>

#include <filesystem>
#include <string>

#include "mw_inspect/inspect.h"
#include "support/test_support.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The report as yyjson's pretty writer lays it out, for a path that needs
// no escaping in JSON.
std::string expected_report(const std::string &path, uint64_t size, const std::string &generator,
                            const std::string &version, const std::string &completed,
                            const uint64_t (&rows)[5]) {
  // The order of these names is the order of rows[], and each rows[i] feeds both the matching
  // total and that table's "rows" member. For example, rows {1,2,3,4,5} gives total_pages 1 and
  // total_categories 5, and "categorylinks" gets rows 5.
  const char *names[] = {"page", "revision", "text", "slots", "categorylinks"};
  std::string tables;
  // Every table entry but the last ends in ",\n", so the object has no trailing comma. The eight
  // and twelve spaces of indent follow the writer's four-space nesting.
  for (int i = 0; i < 5; ++i) {
    tables += std::string("        \"") + names[i] +
              "\": {\n            \"rows\": " + std::to_string(rows[i]) + "\n        }" +
              (i < 4 ? ",\n" : "\n");
  }
  // The members come in a fixed order, and the path is pasted in unescaped. So an exact comparison
  // only works for a path with no quote, backslash or non-UTF-8 byte; the tests with such paths
  // search the report instead.
  return "{\n"
         "    \"sql_path\": \"" +
         path +
         "\",\n"
         "    \"file_size\": " +
         std::to_string(size) +
         ",\n"
         "    \"generator\": \"" +
         generator +
         "\",\n"
         "    \"mediawiki_version\": \"" +
         version +
         "\",\n"
         "    \"dump_timestamp\": \"" +
         completed +
         "\",\n"
         "    \"total_pages\": " +
         std::to_string(rows[0]) +
         ",\n"
         "    \"total_revisions\": " +
         std::to_string(rows[1]) +
         ",\n"
         "    \"total_texts\": " +
         std::to_string(rows[2]) +
         ",\n"
         "    \"total_slots\": " +
         std::to_string(rows[3]) +
         ",\n"
         "    \"total_categories\": " +
         std::to_string(rows[4]) +
         ",\n"
         "    \"tables\": {\n" +
         tables +
         "    }\n"
         "}";
}

// The fixture is copied into a temporary folder so that sql_path is a known path. file_size is
// compared with dump.size(), the count of bytes written.
TEST(InspectReport, SmallDumpGivesTheExactReport) {
  TempDir dir;
  const std::string path = dir / "small_wiki.sql";
  const std::string dump = read_file(std::string(TESSEL_TEST_FIXTURES) + "/small_wiki.sql");
  ASSERT_FALSE(dump.empty());
  write_file(path, dump);
  char err[256] = "";
  // The returned pointer is copied into a std::string at once, because a later call reuses the
  // same buffer.
  const std::string report = mw_inspect_dump(path.c_str(), err, sizeof err);
  EXPECT_STREQ(err, "");
  // The server version line holds a tab, written as \t.
  EXPECT_EQ(report, expected_report(path, dump.size(), "MySQL 8.0.36", "MediaWiki 1.31+",
                                    "2024-03-01 12:00:00", {3, 7, 7, 7, 2}));
}

// Each table gets a different count, so two swapped members would show. The statements run in the
// reverse order of the report. With rows but no header lines, the generator is "unknown" while the
// version is "MediaWiki 1.31+".
TEST(InspectReport, EachTotalAndEachTableCountTheirOwnRows) {
  TempDir dir;
  const std::string path = dir / "d.sql";
  const std::string dump =
      "INSERT INTO categorylinks VALUES (1,'a'),(2,'b'),(3,'c'),(4,'d'),(5,'e');\n"
      "INSERT INTO slots VALUES (1,1,1,1),(2,1,2,2),(3,1,3,3),(4,1,4,4);\n"
      "INSERT INTO text VALUES (1,'x','utf-8'),(2,'y','utf-8'),(3,'z','utf-8');\n"
      "INSERT INTO revision VALUES (1,1,1),(2,1,2);\n"
      "INSERT INTO page VALUES (1,0,'P');\n";
  write_file(path, dump);
  // A null err with size 0 is accepted when there is no message to write.
  EXPECT_EQ(std::string(mw_inspect_dump(path.c_str(), nullptr, 0)),
            expected_report(path, dump.size(), "unknown", "MediaWiki 1.31+", "", {1, 2, 3, 4, 5}));
}

TEST(InspectReport, DumpWithoutMetadataOrRowsGivesTheDefaults) {
  // The contents are an empty file, a file of only whitespace, and a file of only comments. Each
  // gives zero counts, "unknown" for both the generator and the version, and an empty timestamp.
  // file_size still counts the whitespace and comment bytes.
  for (const std::string content : {"", "\n\n  \t\n", "# a hash comment\n/* block */\n"}) {
    SCOPED_TRACE(content);
    TempDir dir;
    const std::string path = dir / "d.sql";
    write_file(path, content);
    char err[256] = "";
    EXPECT_EQ(std::string(mw_inspect_dump(path.c_str(), err, sizeof err)),
              expected_report(path, content.size(), "unknown", "unknown", "", {0, 0, 0, 0, 0}));
    EXPECT_STREQ(err, "");
  }
}

TEST(InspectReport, PathIsEscapedAsJsonAndUtf8PassesUnescaped) {
  TempDir dir;
  const std::string path = dir / "back\\slash \"caf\xC3\xA9\".sql";
  write_file(path, "");
  const std::string report = mw_inspect_dump(path.c_str(), nullptr, 0);
  EXPECT_NE(
      report.find("\"sql_path\": \"" + dir.path() + "/back\\\\slash \\\"caf\xC3\xA9\\\".sql\""),
      std::string::npos)
      << report;
}

// One byte that is not UTF-8 in a file name or a header line used to cost
// the whole report.
TEST(InspectReport, BytesThatAreNotUtf8AreShownAsReplacementCharacters) {
  TempDir dir;
  // \xE9 alone, and \xFF and \xFE, are not valid UTF-8. Each such byte should come out as one
  // U+FFFD, whose UTF-8 form is \xEF\xBF\xBD, so the two bytes \xFF\xFE become two replacement
  // characters.
  const std::string bad_path = dir / "latin1-\xE9.sql";
  write_file(bad_path, "-- Server version 5.7-\xFF\xFE\n-- Dump completed on 2024-01-02 \xE9\n");
  char err[64] = "";
  const std::string report = mw_inspect_dump(bad_path.c_str(), err, sizeof err);
  EXPECT_STREQ(err, "");
  EXPECT_NE(report.find("\"sql_path\": \"" + dir.path() + "/latin1-\xEF\xBF\xBD.sql\""),
            std::string::npos)
      << report;
  // The "Server version" value is reported with "MySQL " put before it.
  EXPECT_NE(report.find("\"generator\": \"MySQL 5.7-\xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos)
      << report;
  EXPECT_NE(report.find("\"dump_timestamp\": \"2024-01-02 \xEF\xBF\xBD\""), std::string::npos)
      << report;
}

// Each failure returns "{}" and writes its message into err. An empty path counts as an open
// failure, not as the NULL case, so its message ends right after the colon.
TEST(InspectReport, ReaderFailuresGiveAnEmptyObjectWithTheMessage) {
  TempDir dir;
  char err[256] = "";
  EXPECT_STREQ(mw_inspect_dump(nullptr, err, sizeof err), "{}");
  EXPECT_STREQ(err, "NULL sql_path passed");
  EXPECT_STREQ(mw_inspect_dump((dir / "missing.sql").c_str(), err, sizeof err), "{}");
  EXPECT_EQ(std::string(err), "Failed to open SQL file: " + dir / "missing.sql");
  EXPECT_STREQ(mw_inspect_dump("", err, sizeof err), "{}");
  EXPECT_STREQ(err, "Failed to open SQL file: ");
}

// Successful reports share one buffer: the second call returns the same pointer, and first now
// reads the new report. The failing call returns "{}" without touching that buffer, so first still
// shows two pages.
TEST(InspectReport, ANewReportOverwritesTheBufferAndAFailureLeavesIt) {
  TempDir dir;
  write_file(dir / "one.sql", "INSERT INTO page VALUES (1);");
  write_file(dir / "two.sql", "INSERT INTO page VALUES (1),(2);");
  const char *first = mw_inspect_dump((dir / "one.sql").c_str(), nullptr, 0);
  EXPECT_NE(std::string(first).find("\"total_pages\": 1,"), std::string::npos);
  const char *second = mw_inspect_dump((dir / "two.sql").c_str(), nullptr, 0);
  EXPECT_EQ(first, second);
  EXPECT_NE(std::string(first).find("\"total_pages\": 2,"), std::string::npos);
  EXPECT_STREQ(mw_inspect_dump((dir / "missing.sql").c_str(), nullptr, 0), "{}");
  EXPECT_NE(std::string(first).find("\"total_pages\": 2,"), std::string::npos);
}

// The counts of the real dumps beside the project, against the `counts`
// member of each one's truth file.
TEST(InspectReport, RealDumpsReportTheirTrueRowCounts) {
  // An empty folder name means the dumps are absent, and the test is then skipped rather than
  // failed.
  const std::string folder = testing_support::real_world_dir();
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  int dumps = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    // Only .sql files are checked, and each one needs a truth file named after it with
    // ".truth.json" added.
    if (entry.path().extension() != ".sql") continue;
    const std::string sql = entry.path().string();
    SCOPED_TRACE(sql);
    ++dumps;
    yyjson_doc *truth = yyjson_read_file((sql + ".truth.json").c_str(), 0, nullptr, nullptr);
    ASSERT_NE(truth, nullptr);
    char err[512] = "";
    const std::string text = mw_inspect_dump(sql.c_str(), err, sizeof err);
    // A failed inspection still parses as "{}", so err is streamed along with the text to explain
    // a mismatch.
    yyjson_doc *report = yyjson_read(text.data(), text.size(), 0);
    ASSERT_NE(report, nullptr) << text << err;
    yyjson_val *counts = yyjson_obj_get(yyjson_doc_get_root(truth), "counts");
    yyjson_val *tables = yyjson_obj_get(yyjson_doc_get_root(report), "tables");
    const struct {
      const char *table, *total;
    } members[] = {{"page", "total_pages"},
                   {"revision", "total_revisions"},
                   {"text", "total_texts"},
                   {"slots", "total_slots"},
                   {"categorylinks", "total_categories"}};
    for (const auto &m : members) {
      // yyjson_get_uint gives 0 for a value that is not an unsigned integer. Without this check, a
      // malformed truth entry could silently match a zero count.
      ASSERT_TRUE(yyjson_is_uint(yyjson_obj_get(counts, m.table))) << m.table;
      const uint64_t want = yyjson_get_uint(yyjson_obj_get(counts, m.table));
      EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(yyjson_obj_get(tables, m.table), "rows")), want)
          << m.table;
      EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(yyjson_doc_get_root(report), m.total)), want)
          << m.total;
    }
    // file_size must equal the size on disk.
    EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(yyjson_doc_get_root(report), "file_size")),
              std::filesystem::file_size(entry.path()));
    // Every one of them was dumped from a MariaDB server, whatever the
    // client called itself ("MySQL dump 10.14" in the 2015 backup).
    const std::string generator =
        yyjson_get_str(yyjson_obj_get(yyjson_doc_get_root(report), "generator"));
    // rfind with position 0 can only match at the start, so this is a starts-with test.
    EXPECT_EQ(generator.rfind("MariaDB ", 0), 0u) << generator;
    EXPECT_NE(generator.find("-MariaDB"), std::string::npos) << generator;
    EXPECT_EQ(generator.find('\t'), std::string::npos) << generator;
    yyjson_doc_free(report);
    yyjson_doc_free(truth);
  }
  // This keeps a folder with no .sql files from passing with nothing checked.
  EXPECT_GT(dumps, 0);
}

}  // namespace
