// XML exports imported through the import entry: the same history as the
// wiki's SQL dump, compressed or not, through both engines; and the exports
// that must not become a repository refused before any commit.
#include <zlib.h>

#include <gtest/gtest.h>
#include <yyjson.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mw_import/import.h"
#include "mw_inspect/inspect.h"
#include "support/import_call.h"
#include "support/test_support.h"

namespace {

using testing_support::git_out;
using testing_support::gzip_bytes;
using testing_support::TempDir;

const std::string kFeatures = std::string(TESSEL_TEST_FIXTURES) + "/xml/features-0.11.xml";

// Every commit id, oldest first: equal ids mean equal trees, identities,
// dates and messages, all the way down.
std::string commit_ids(const std::string &wiki) {
  // A commit id hashes the tree, parents, identities, dates and message, so equal lists mean the
  // same history all the way down.
  return git_out(wiki, {"log", "--reverse", "--format=%H"});
}

// Fills the import options with the engine and an optional report for the summary, and copies the
// error text out when err_out is given.
int import(const std::string &dump, const std::string &wiki, mw_engine engine,
           std::string *err_out = nullptr, mw_export_report *summary = nullptr) {
  mw_import_options options;
  options.writing.engine = engine;
  options.report = summary;
  char err[2048] = "";
  const int rc =
      import_with_message(dump.c_str(), wiki.c_str(), nullptr, err, sizeof err, &options);
  if (err_out != nullptr) *err_out = err;
  return rc;
}

TEST(XmlImport, TheRealExportAndDatabaseDumpGiveTheSameCommitsThroughBothEngines) {
  const std::string dir = testing_support::real_world_dir();
  if (dir.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  const std::string sql = dir + "/mw1.39-history-gzip-texts.sql";
  const std::string xml = dir + "/mw1.39-history-gzip-texts.xml";
  TempDir tmp;
  std::string err;
  ASSERT_EQ(import(sql, tmp / "sql", mw_engine::commands, &err), 0) << err;
  const std::string expected = commit_ids(tmp / "sql");
  // Each commit line ends in a newline, so the count of newlines is the count of commits: 58.
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 58);
  for (mw_engine engine : {mw_engine::commands, mw_engine::fast}) {
    SCOPED_TRACE(engine == mw_engine::fast ? "fast engine" : "command engine");
    const std::string wiki = tmp / (engine == mw_engine::fast ? "xml-fast" : "xml-commands");
    ASSERT_EQ(import(xml, wiki, engine, &err), 0) << err;
    EXPECT_EQ(commit_ids(wiki), expected);
  }
  // The SQL dump through the fast engine too, so all four imports (SQL or XML, either engine) must
  // give the same ids.
  ASSERT_EQ(import(sql, tmp / "sql-fast", mw_engine::fast, &err), 0) << err;
  EXPECT_EQ(commit_ids(tmp / "sql-fast"), expected);
}

TEST(XmlImport, ACompressedExportImportsAsThePlainOne) {
  TempDir tmp;
  const std::string gz = tmp / "export.xml.gz";
  // The .gz file holds the same export, gzip-compressed by the test helper.
  testing_support::write_file(gz, gzip_bytes(testing_support::read_file(kFeatures)));
  std::string err;
  ASSERT_EQ(import(kFeatures, tmp / "plain", mw_engine::fast, &err), 0) << err;
  ASSERT_EQ(import(gz, tmp / "gz", mw_engine::fast, &err), 0) << err;
  EXPECT_EQ(commit_ids(tmp / "gz"), commit_ids(tmp / "plain"));
}

TEST(XmlImport, PagesLandInTheirNamespacesFilesWithTheirTexts) {
  TempDir tmp;
  const std::string wiki = tmp / "wiki";
  mw_export_report summary;
  std::string err;
  ASSERT_EQ(import(kFeatures, wiki, mw_engine::commands, &err, &summary), 0) << err;
  EXPECT_EQ(summary.pages, 3u);
  EXPECT_EQ(summary.revisions, 7u);
  // The hidden text and the two stubs.
  EXPECT_EQ(summary.missing_texts, 3u);
  EXPECT_EQ(summary.hidden_revisions, 1u);
  // core.quotepath=off prints the non-ASCII file name as its bytes instead of octal escapes, so it
  // can be compared as written.
  EXPECT_EQ(git_out(wiki, {"-c", "core.quotepath=off", "ls-tree", "-r", "--name-only", "HEAD"}),
            "Main_Page.wiki\nNamespace_100/Accueil_général.wiki\nTalk/Main_Page.wiki\n");
  EXPECT_EQ(testing_support::read_file(wiki + "/Main_Page.wiki"), "plain");
  EXPECT_EQ(testing_support::read_file(wiki + "/Namespace_100/Accueil_général.wiki"), "main");
  // -1 limits the log to the newest commit that touched the Namespace_100 folder.
  EXPECT_EQ(git_out(wiki, {"log", "-1", "--format=%an|%s", "--", "Namespace_100"}), "Zoë|slots\n");
  // Newest first: the two commits that touched Main_Page.wiki, with their authors.
  EXPECT_EQ(git_out(wiki, {"log", "--format=%an", "--", "Main_Page.wiki"}),
            "192.0.2.7\nAlice & Bob\n");
}

TEST(XmlImport, ExportsThatAreNoWholeHistoryAreRefusedAndLeaveNothing) {
  const std::string whole = testing_support::read_file(kFeatures);
  struct refused_case {
    const char *name;
    std::string xml;
    std::string message;  // the start of the message, after the path
  } cases[] = {
      {"cut inside a text", whole.substr(0, whole.find("plain") + 2),
       " ends inside the <text> element at byte "},
      {"empty export",
       "<?xml version=\"1.0\"?>\n<mediawiki version=\"0.11\"><siteinfo><generator>MediaWiki "
       "1.39.1</generator></siteinfo></mediawiki>\n",
       " holds no MediaWiki page or revision rows"},
      {"XML of something else", "<?xml version=\"1.0\"?>\n<html><body>hi</body></html>\n",
       " holds no MediaWiki page or revision rows"},
      {"not well-formed", "<mediawiki><page><title>A</title></pag></mediawiki>",
       " is not well-formed XML: mismatched tag at line 1, column "},
  };
  for (const refused_case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string dump = tmp / "export.xml";
    testing_support::write_file(dump, c.xml);
    std::string err;
    EXPECT_EQ(import(dump, tmp / "wiki", mw_engine::fast, &err), -1);
    // Compared as a prefix of the message: the path, then the start of the reason; the rest, such
    // as the byte or column, is left open.
    EXPECT_EQ(err.rfind(dump + c.message, 0), 0u) << err;
    // The wiki folder must not exist at all, a stricter check than the absence of a repository.
    EXPECT_FALSE(testing_support::path_exists(tmp / "wiki"));
  }
}

TEST(XmlImport, InspectionKeepsTheReportsLayout) {
  std::vector<std::string> warnings;
  char err[2048] = "";
  // The report comes back as JSON text; warnings collects any notes the inspection raises.
  const char *report = mw_inspect_dump(kFeatures.c_str(), err, sizeof err, nullptr, &warnings);
  yyjson_doc *doc = yyjson_read(report, strlen(report), 0);
  // err is shown if the report does not parse, since it then holds the inspection's reason.
  ASSERT_NE(doc, nullptr) << err;
  yyjson_val *root = yyjson_doc_get_root(doc);
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "generator")), "MediaWiki 1.41.1");
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "mediawiki_version")), "MediaWiki 1.41.1");
  // The export gives no dump timestamp, so the field is present but empty.
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "dump_timestamp")), "");
  const struct {
    const char *key;
    uint64_t value;
  } totals[] = {{"total_pages", 3},
                {"total_revisions", 7},
                {"total_texts", 4},
                {"total_slots", 0},
                {"total_categories", 0}};
  for (const auto &t : totals) {
    SCOPED_TRACE(t.key);
    EXPECT_EQ(yyjson_get_uint(yyjson_obj_get(root, t.key)), t.value);
  }
  // The text table's row count in the per-table section matches total_texts above: 4.
  EXPECT_EQ(yyjson_get_uint(
                yyjson_obj_get(yyjson_obj_get(yyjson_obj_get(root, "tables"), "text"), "rows")),
            4u);
  EXPECT_TRUE(warnings.empty());
  yyjson_doc_free(doc);
}

}  // namespace
