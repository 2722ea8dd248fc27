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
