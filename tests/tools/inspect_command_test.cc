#include <gtest/gtest.h>

#include "support/dump_shapes.h"
#include "support/test_support.h"
#include "tessel.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::TempDir;

TEST(InspectCommand, PrintsTheLibrarysReportOnStandardOutput) {
  const std::string expected = std::string(tessel_inspect_dump_json(sample_dump().c_str())) + "\n";
  ASSERT_NE(expected, "{}\n") << tessel_last_error();
  const auto r = run_tool({"inspect", sample_dump()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

TEST(InspectCommand, MissingDumpFailsWithTheLibrarysMessage) {
  TempDir dir;
  const auto r = run_tool({"inspect", dir / "missing.sql"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tessel: Cannot open " + (dir / "missing.sql") + ": No such file or directory\n");
}

// A path that is not UTF-8 used to cost the whole report.
TEST(InspectCommand, APathThatIsNotUtf8IsReportedWithReplacementCharacters) {
  TempDir dir;
  const std::string path = dir / "latin1-\xe9.sql";
  testing_support::write_file(path, testing_support::read_file(sample_dump()));
  const auto r = run_tool({"inspect", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\"sql_path\": \"" + dir.path() + "/latin1-\xEF\xBF\xBD.sql\""))
      << r.out;
  EXPECT_TRUE(contains(r.out, "\"total_revisions\": 8")) << r.out;
}

TEST(InspectCommand, SchemaFileIsReadBeforeTheDump) {
  TempDir dir;
  const std::string plain = testing_support::read_file(sample_dump());
  testing_support::write_file(dir / "data.sql", dump_shapes::data_only(plain));
  testing_support::write_file(dir / "schema.sql", dump_shapes::definitions_only(plain));
  auto r = run_tool({"inspect", "--schema", dir / "schema.sql", dir / "data.sql"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(
      contains(r.out, "\"total_revisions\": " + std::to_string(sample_total("total_revisions"))));
  r = run_tool({"inspect", "--schema", dir / "none.sql", dir / "data.sql"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tessel: Cannot open " + (dir / "none.sql") + ": No such file or directory\n");
}

}  // namespace

namespace {

// The tool takes an XML export where it takes an SQL dump, whatever its name.
TEST(InspectCommand, AnXmlExportIsReportedLikeADump) {
  TempDir dir;
  const std::string path = dir / "export.sql";
  testing_support::write_file(
      path, testing_support::read_file(std::string(TESSEL_TEST_FIXTURES) + "/xml/old-0.3.xml"));
  const auto r = run_tool({"inspect", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char *line : {"\"generator\": \"MediaWiki 1.10.0\"", "\"dump_timestamp\": \"\"",
                           "\"total_pages\": 2", "\"total_revisions\": 2", "\"total_texts\": 2"})
    EXPECT_TRUE(contains(r.out, line)) << line << " not in " << r.out;
}

TEST(InspectCommand, ACutExportIsReportedWithAWarning) {
  TempDir dir;
  const std::string whole =
      testing_support::read_file(std::string(TESSEL_TEST_FIXTURES) + "/xml/old-0.3.xml");
  const std::string path = dir / "cut.xml";
  testing_support::write_file(path, whole.substr(0, whole.find("Hi Jo") + 2));
  const auto r = run_tool({"inspect", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.err, path + " ends inside the <text> element at byte ")) << r.err;
  EXPECT_TRUE(contains(r.out, "\"total_revisions\": 1")) << r.out;
}

}  // namespace

namespace {

const std::string kTwoWikis = std::string(TESSEL_TEST_FIXTURES) + "/databases/two_wikis.sql";

// A file with no MediaWiki rows is reported all the same, but the exit
// status says what the import would: it holds nothing to import. Nothing
// in such a file says mysqldump wrote it.
TEST(InspectCommand, ADumpWithoutWikiRowsIsReportedAndExitsWithTheImportsMessage) {
  TempDir dir;
  std::string random(4096, '\0');
  uint32_t state = 12345;
  for (char &c : random) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  const struct {
    const char *name;
    std::string bytes;
  } files[] = {
      {"empty", ""},
      {"random bytes", random},
      {"another application's page table",
       "CREATE TABLE `page` (`id` int, `url` varchar(255));\n"
       "INSERT INTO `page` VALUES (1,'https://example.org/'),(2,'https://example.org/a');\n"},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = dir / "dump.sql";
    testing_support::write_file(path, f.bytes);
    const auto r = run_tool({"inspect", path});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.out, "\"total_pages\": 0")) << r.out;
    EXPECT_TRUE(contains(r.out, "\"generator\": \"unknown\"")) << r.out;
    EXPECT_TRUE(contains(r.err, "tessel: " + path + " holds no MediaWiki page or revision rows\n"));
  }
}

TEST(InspectCommand, ReadsStandardInput) {
  const std::string dump = testing_support::read_file(sample_dump());
  const auto r = testing_support::run_command_with_input({tool_path(), "inspect", "-"}, &dump);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, "\"sql_path\": \"standard input\"")) << r.out;
  EXPECT_TRUE(
      contains(r.out, "\"total_revisions\": " + std::to_string(sample_total("total_revisions"))));
}

// The report keeps its members; the databases are listed beside it, and
// --database counts one of them.
TEST(InspectCommand, ADumpOfSeveralDatabasesListsThemOnStandardError) {
  auto r = run_tool({"inspect", kTwoWikis});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\"total_pages\": 4"));
  EXPECT_EQ(r.err, "tessel: " + kTwoWikis +
                       " holds 2 databases, `alpha` and `beta` (import, authors and verify read "
                       "one: give --database NAME)\n");
  r = run_tool({"inspect", "--database", "beta", kTwoWikis});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\"total_revisions\": 3"));
  r = run_tool({"inspect", "--database", "gamma", kTwoWikis});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, "tessel: " + kTwoWikis +
                                  " holds no database `gamma` (it names `alpha` and `beta`)\n"));
}

// import, authors and verify refuse a dump of two wikis, and read the one
// --database names; import then writes that wiki's pages only.
TEST(InspectCommand, EveryCommandReadsOneDatabaseOfSeveral) {
  TempDir dir;
  const std::string refusal = "tessel: " + kTwoWikis + " holds 2 databases, `alpha` and `beta`";
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{{"import", kTwoWikis, dir / "refused"},
                                             {"import", "--dry-run", kTwoWikis, dir / "refused"},
                                             {"authors", kTwoWikis},
                                             {"verify", kTwoWikis, dir / "refused"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const auto r = run_tool(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.err, refusal));
  }
  EXPECT_FALSE(testing_support::path_exists(dir / "refused"));
  auto r = run_tool({"import", "-q", "--database", "beta", kTwoWikis, dir / "beta"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testing_support::git_out(dir / "beta", {"ls-tree", "-r", "--name-only", "HEAD"}),
            "Beta_Start.wiki\nTalk/Beta_Start.wiki\n");
  EXPECT_EQ(commit_count(dir / "beta"), 3);
  r = run_tool({"authors", "--database", "beta", kTwoWikis});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(contains(r.out, "Ann"));
  EXPECT_TRUE(contains(r.out, "Bo"));
  r = run_tool({"verify", "--database", "beta", kTwoWikis, dir / "beta"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

}  // namespace

namespace {

// The tool tells of upload versions in an object of its own; the library's
// members stay as they are.
TEST(InspectCommand, UploadVersionsAreCountedBesideTheLibrarysReport) {
  const std::string dump = std::string(TESSEL_TEST_FIXTURES) + "/uploads/legacy.sql";
  const std::string library = tessel_inspect_dump_json(dump.c_str());
  const auto r = run_tool({"inspect", dump});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out,
                       "    \"uploads\": {\n"
                       "        \"versions\": 2,\n"
                       "        \"current\": 1,\n"
                       "        \"old\": 1,\n"
                       "        \"deleted\": 0,\n"
                       "        \"total_bytes\": 1500\n"
                       "    }\n}\n"))
      << r.out;
  // Up to the uploads object, the tool's output is the library's report.
  const size_t members_end = library.rfind("\n}");
  ASSERT_NE(members_end, std::string::npos) << library;
  EXPECT_EQ(r.out.substr(0, members_end), library.substr(0, members_end));
  EXPECT_FALSE(contains(library, "\"uploads\":")) << library;
}

}  // namespace
