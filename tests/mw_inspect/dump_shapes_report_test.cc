// The inspection of the bundled sample in every INSERT form and with
// double-quoted names counts what the plain dump counts; a data-only dump
// with its schema file reports as the plain one too.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "mw_inspect/inspect.h"
#include "support/dump_shapes.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// The report without the members that name the file and its size.
std::string report_of(const std::string &dump, const char *schema = nullptr) {
  char err[2048] = "";
  std::string report = mw_inspect_dump(dump.c_str(), err, sizeof err, schema);
  EXPECT_STREQ(err, "");
  return std::regex_replace(report, std::regex("\n *\"(sql_path|file_size)\": [^\n]*"), "");
}

TEST(DumpShapesReport, EveryFormCountsTheRowsOfThePlainDump) {
  const std::string sample = std::string(TESSEL_SOURCE_DIR) + "/samples/smallwiki.sql";
  const std::string plain = testing_support::read_file(sample);
  const std::string expected = report_of(sample);
  ASSERT_NE(expected.find("\"total_revisions\": 8"), std::string::npos) << expected;
  TempDir dir;
  const std::string schema = dir / "schema.sql";
  testing_support::write_file(schema, dump_shapes::definitions_only(plain));
  const struct {
    const char *name;
    std::string sql;
    bool with_schema;
  } shapes[] = {
      {"INSERT IGNORE", dump_shapes::with_insert_form(plain, "INSERT IGNORE INTO"), false},
      {"REPLACE", dump_shapes::with_insert_form(plain, "REPLACE INTO"), false},
      {"INSERT LOW_PRIORITY", dump_shapes::with_insert_form(plain, "INSERT LOW_PRIORITY INTO"),
       false},
      {"INSERT DELAYED", dump_shapes::with_insert_form(plain, "INSERT DELAYED INTO"), false},
      {"INSERT HIGH_PRIORITY", dump_shapes::with_insert_form(plain, "INSERT HIGH_PRIORITY INTO"),
       false},
      {"double-quoted names", dump_shapes::with_ansi_quotes(plain), false},
      {"data only, with its schema", dump_shapes::data_only(plain), true},
  };
  for (const auto &s : shapes) {
    SCOPED_TRACE(s.name);
    const std::string path = dir / "shape.sql";
    testing_support::write_file(path, s.sql);
    EXPECT_EQ(report_of(path, s.with_schema ? schema.c_str() : nullptr), expected);
  }
}

}  // namespace
