// The bundled sample and the small fixture written in every shape mysqldump
// can give them: each imports to the same history as the plain dump, or,
// where the rows cannot be placed with certainty, is refused before any
// commit.
#include <gtest/gtest.h>

#include <string>

#include "mw_import/import.h"
#include "support/dump_shapes.h"
#include "support/import_call.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

const std::string kSample = std::string(TESSEL_SOURCE_DIR) + "/samples/smallwiki.sql";
const std::string kFixture = std::string(TESSEL_TEST_FIXTURES) + "/small_wiki.sql";

// Every commit, oldest first: identity, dates, message and the whole tree.
std::string history_of(const std::string &wiki) {
  // Fields are split by the 0x1f separator; %T is the tree hash, so equal output means equal
  // authors, committers, dates, messages and file contents for every commit, in order.
  return testing_support::git_out(
      wiki, {"log", "--reverse", "--format=%an%x1f%ae%x1f%ad%x1f%cn%x1f%cd%x1f%s%x1f%T"});
}

struct shape {
  const char *name;
  std::string sql;
  // True when the shape holds only rows, so the import is given the plain dump's table definitions
  // through schema_path.
  bool with_schema;
};

// data_only_without_schema adds a shape that carries neither CREATE TABLE nor a schema file; it
// only works where the rows match a known MediaWiki layout, which holds for the sample but not for
// the small fixture.
std::vector<shape> shapes_of(const std::string &plain, bool data_only_without_schema) {
  std::vector<shape> shapes = {
      {"INSERT IGNORE", dump_shapes::with_insert_form(plain, "INSERT IGNORE INTO"), false},
      {"REPLACE", dump_shapes::with_insert_form(plain, "REPLACE INTO"), false},
      {"INSERT LOW_PRIORITY", dump_shapes::with_insert_form(plain, "INSERT LOW_PRIORITY INTO"),
       false},
      {"INSERT DELAYED", dump_shapes::with_insert_form(plain, "INSERT DELAYED INTO"), false},
      {"INSERT HIGH_PRIORITY IGNORE",
       dump_shapes::with_insert_form(plain, "INSERT HIGH_PRIORITY IGNORE INTO"), false},
      {"double-quoted names", dump_shapes::with_ansi_quotes(plain), false},
      {"data only, with its schema", dump_shapes::data_only(plain), true},
      {"double-quoted data only, with its schema",
       dump_shapes::with_ansi_quotes(dump_shapes::data_only(plain)), true},
  };
  if (data_only_without_schema)
    shapes.push_back({"data only, by its known layout", dump_shapes::data_only(plain), false});
  return shapes;
}

void expect_every_shape_imports_as_the_plain_dump(const std::string &dump,
                                                  bool data_only_without_schema) {
  TempDir dir;
  char err[2048] = "";
  ASSERT_EQ(import_with_message(dump.c_str(), (dir / "plain").c_str(), nullptr, err, sizeof err), 0)
      << err;
  // The plain dump's history is the reference every shape must reproduce.
  const std::string expected = history_of(dir / "plain");
  ASSERT_NE(expected, "");
  const std::string plain = testing_support::read_file(dump);
  const std::string schema = dir / "schema.sql";
  // The definitions are written once and shared by every shape that needs a schema.
  testing_support::write_file(schema, dump_shapes::definitions_only(plain));
  int i = 0;
  for (const shape &s : shapes_of(plain, data_only_without_schema)) {
    SCOPED_TRACE(s.name);
    const std::string path = dir / ("shape" + std::to_string(i) + ".sql");
    // i is used in both names before it is incremented, so shape0.sql goes with wiki0, and so on.
    const std::string wiki = dir / ("wiki" + std::to_string(i++));
    // A shape identical to the plain dump would compare the plain import with itself and prove
    // nothing.
    ASSERT_NE(s.sql, plain);
    testing_support::write_file(path, s.sql);
    mw_import_options options;
    // schema_path points into schema's storage, which outlives options and the import call.
    if (s.with_schema) options.schema_path = schema.c_str();
    ASSERT_EQ(import_with_message(path.c_str(), wiki.c_str(), nullptr, err, sizeof err, &options),
              0)
        << err;
    EXPECT_EQ(history_of(wiki), expected);
  }
}

TEST(DumpShapes, EveryShapeOfTheSampleImportsTheSameHistory) {
  expect_every_shape_imports_as_the_plain_dump(kSample, true);
}

TEST(DumpShapes, EveryShapeOfTheSmallFixtureImportsTheSameHistory) {
  expect_every_shape_imports_as_the_plain_dump(kFixture, false);
}

TEST(DumpShapes, DataOnlyDumpOfNoKnownLayoutIsRefusedBeforeAnyCommit) {
  // The fixture's revision table has five columns, as no MediaWiki release.
  TempDir dir;
  const std::string data = dir / "data.sql";
  // Only the rows are kept, with no definitions and no schema file, so the importer must place
  // them by layout alone.
  testing_support::write_file(data, dump_shapes::data_only(testing_support::read_file(kFixture)));
  char err[2048] = "";
  EXPECT_EQ(import_with_message(data.c_str(), (dir / "wiki").c_str(), nullptr, err, sizeof err),
            -1);
  EXPECT_EQ(std::string(err),
            data +
                " has no CREATE TABLE for `page`, and its rows (4 values) match no known "
                "MediaWiki layout: give the table definitions with --schema FILE (a "
                "mysqldump --no-data dump)");
  // Refused before any commit: no repository is created.
  EXPECT_FALSE(testing_support::path_exists(dir / "wiki/.git"));
}

TEST(DumpShapes, MissingSchemaFileFailsBeforeTheDumpIsRead) {
  TempDir dir;
  mw_import_options options;
  const std::string schema = dir / "no-such-schema.sql";
  options.schema_path = schema.c_str();
  char err[2048] = "";
  EXPECT_EQ(import_with_message(kSample.c_str(), (dir / "wiki").c_str(), nullptr, err, sizeof err,
                                &options),
            -1);
  // The message names the schema file, not the dump, showing the schema is opened first.
  EXPECT_EQ(std::string(err), "Failed to open schema file: " + schema);
  EXPECT_FALSE(testing_support::path_exists(dir / "wiki/.git"));
}

}  // namespace
