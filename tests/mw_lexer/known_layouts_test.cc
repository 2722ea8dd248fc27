// Tables a dump does not declare (mysqldump --no-create-info): each takes
// the MediaWiki layout its first row fits, by width and by what the values
// look like, or the import stops with a message; and the real dumps read the
// same in every shape mysqldump writes.
#include <gtest/gtest.h>
#include <yyjson.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "mw_lexer/lexer.h"
#include "mw_lexer/sql_schema.h"
#include "mw_store/store.h"
#include "support/dump_shapes.h"
#include "support/revision_fields.h"
#include "support/test_support.h"

namespace {

using lexer_test::hex_literal;
using lexer_test::scan_text;
using testing_support::TempDir;

// Fixture for the import-mode tests: scan() runs the statement scanner with import_mode 1 over the
// fixture's store, which is created under the temporary directory's work subdirectory.
class KnownLayouts : public ::testing::Test {
 protected:
  lexer_test::scanned scan(const std::string &sql) { return scan_text(store.get(), sql, 1); }

  TempDir dir;
  // Declared after dir, so dir is constructed before the store that lives under it and destroyed
  // after it.
  unique_store store{mw_store_create((dir / "work").c_str())};
};

TEST_F(KnownLayouts, PageOfEveryReleaseAndUpgradeOrderIsRead) {
  // Columns before page_latest differ in number and order between releases,
  // and between a fresh install and a wiki upgraded from before 1.22, whose
  // page_links_updated was appended. 77 is always page_latest.
  const std::string ts = "'20240101000000'";
  const struct {
    const char *layout;
    std::string row;
  } cases[] = {
      {"1.19-1.20", "(7,3,'T','',12,0,1,0.5," + ts + ",77,100)"},
      {"1.21", "(7,3,'T','',12,0,1,0.5," + ts + ",77,100,'wikitext')"},
      {"1.22-1.23", "(7,3,'T','',12,0,1,0.5," + ts + "," + ts + ",77,100,'wikitext')"},
      {"1.22-1.23, links never updated", "(7,3,'T','',12,0,1,0.5," + ts + ",NULL,77,100,NULL)"},
      {"1.22-1.23, installed before", "(7,3,'T','',12,0,1,0.5," + ts + ",77,100,NULL," + ts + ")"},
      {"1.24", "(7,3,'T','',12,0,1,0.5," + ts + "," + ts + ",77,100,'wikitext',NULL)"},
      {"1.24, installed before 1.22",
       "(7,3,'T','',12,0,1,0.5," + ts + ",77,100,'wikitext',NULL,NULL)"},
      {"1.25-1.37", "(7,3,'T','',0,1,0.5," + ts + "," + ts + ",77,100,'wikitext',NULL)"},
      {"1.25-1.37, installed before 1.22",
       "(7,3,'T','',0,1,0.5," + ts + ",77,100,'wikitext'," + ts + ",NULL)"},
      {"1.38 on", "(7,3,'T',0,1,0.5," + ts + "," + ts + ",77,100,'wikitext',NULL)"},
      {"1.38 on, links never updated", "(7,3,'T',0,1,1e-05," + ts + ",NULL,77,100,NULL,NULL)"},
      {"1.38 on, installed before 1.22",
       "(7,3,'T',0,1,0.5," + ts + ",77,100,'wikitext',NULL,NULL)"},
      {"1.38 on, --hex-blob", "(7,3," + hex_literal("T") + ",0,1,0.5," +
                                  hex_literal("20240101000000") + ",NULL,77,100," +
                                  hex_literal("wikitext") + ",NULL)"},
  };
  // Each layout gets its own store and its own scan, so a layout chosen for one case cannot carry
  // over into the next.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.layout);
    TempDir d;
    unique_store s(mw_store_create(d.path().c_str()));
    // Both rows go in one statement: the second is the first with its first 8 bytes, which in the
    // quoted rows are (7,3,'T', replaced by (8,0,'U', so whatever layout the first row picks must
    // also read the second.
    const lexer_test::scanned scanned = scan_text(
        s.get(), "INSERT INTO `page` VALUES " + c.row + ",(8,0,'U'" + c.row.substr(8) + ";", 1);
    EXPECT_FALSE(scanned.reading.failure.failed()) << scanned.reading.failure.user_message();
    ASSERT_EQ(s->pages.size(), 2u);
    EXPECT_EQ(s->pages[0].page_id, 7u);
    EXPECT_EQ(s->pages[0].namespace_id, 3);
    EXPECT_STREQ(s->pages[0].title, "T");
    EXPECT_EQ(s->pages[1].page_id, 8u);
    EXPECT_STREQ(s->pages[1].title, "U");
  }
}

// Three generations of revision rows, each in its own store: a 12-value layout carrying the user
// and comment as text, a 14-value layout ending in 'wikitext' and 'text/x-wiki', and the current
// 10-value layout that holds only comment and actor ids.
TEST_F(KnownLayouts, RevisionOfEachGeneration) {
  scan(
      "INSERT INTO `revision` VALUES "
      "(1,10,100,'Old comment',3,'Old user','20120101000000',0,0,5,0,'sha'),"
      "(2,10,101,'',0,'192.0.2.1','20120101000001',1,0,NULL,NULL,'')"
      ";\n");
  ASSERT_EQ(store->revisions.size(), 2u);
  EXPECT_EQ(store->revisions[0].text_id, 100u);
  EXPECT_EQ(user_of(store.get(), store->revisions[0]), "Old user");
  EXPECT_EQ(comment_of(store.get(), store->revisions[0]), "Old comment");
  EXPECT_EQ(timestamp_of(store.get(), store->revisions[0]), "20120101000000");
  EXPECT_EQ(user_of(store.get(), store->revisions[1]), "192.0.2.1");
  // Revision 2's nonzero text id, 101, makes its link a text id.
  EXPECT_EQ(store->revisions[1].text, text_link::text_id);

  TempDir d2;
  unique_store mid(mw_store_create(d2.path().c_str()));
  const lexer_test::scanned mid_scan =
      scan_text(mid.get(),
                "INSERT INTO revision VALUES (4,10,40,'Mid','0','Mid user','20180101000000',0,0,"
                "5,0,'sha','wikitext','text/x-wiki');",
                1);
  // '0' is quoted where rev_user, an integer, stands: no layout fits.
  EXPECT_TRUE(mid->revisions.empty());
  // The refusal is reported as a failure of the reading, and no revision of that row is kept.
  EXPECT_TRUE(mid_scan.reading.failure.failed());

  TempDir d3;
  unique_store mcr(mw_store_create(d3.path().c_str()));
  // With rev_user an unquoted 2, the same 14-value row is accepted; the second row's text id 0
  // leaves it with no text link.
  const lexer_test::scanned mcr_scan =
      scan_text(mcr.get(),
                "INSERT INTO revision VALUES (4,10,40,'Mid',2,'Mid user','20180101000000',0,0,"
                "5,0,'sha','wikitext','text/x-wiki');"
                "INSERT INTO revision VALUES (5,10,0,'',2,'Mid user','20190101000000',0,0,"
                "5,4,'sha',NULL,NULL);",
                1);
  EXPECT_FALSE(mcr_scan.reading.failure.failed()) << mcr_scan.reading.failure.user_message();
  ASSERT_EQ(mcr->revisions.size(), 2u);
  EXPECT_EQ(mcr->revisions[0].text_id, 40u);
  EXPECT_EQ(user_of(mcr.get(), mcr->revisions[0]), "Mid user");
  EXPECT_EQ(timestamp_of(mcr.get(), mcr->revisions[0]), "20180101000000");
  EXPECT_EQ(mcr->revisions[0].text, text_link::text_id);
  EXPECT_EQ(mcr->revisions[1].text, text_link::none);  // text id 0: through the slot, none

  TempDir d4;
  unique_store now(mw_store_create(d4.path().c_str()));
  const lexer_test::scanned now_scan = scan_text(
      now.get(), "INSERT INTO revision VALUES (9,10,33,44,'20240101000000',0,0,12,8,'abc');", 1);
  EXPECT_FALSE(now_scan.reading.failure.failed()) << now_scan.reading.failure.user_message();
  ASSERT_EQ(now->revisions.size(), 1u);
  const mw_revision_t &rev = now->revisions[0];
  EXPECT_EQ(rev.page_id, 10u);
  // Comment 33 and actor 44, which the dump does not hold.
  EXPECT_EQ(now->unresolved_comments, 1u);
  // Each missing link is counted once, and a revision left without an actor shows the default user
  // name.
  EXPECT_EQ(now->unresolved_users, 1u);
  EXPECT_EQ(user_of(now.get(), rev), "MediaWiki User");
  EXPECT_EQ(timestamp_of(now.get(), rev), "20240101000000");
  EXPECT_EQ(rev.text, text_link::none);  // through the slot, and there is none
  // The chosen layout's column names are registered in the scan's schema, putting rev_comment_id
  // at index 2, where the row holds 33.
  EXPECT_EQ(sql_schema_find_column(&now_scan.schema, "revision", "rev_comment_id"), 2);
}

// A revision holding no actor, comment or text id gets all three through the link tables read
// before it: actor 44 and comment 33 through the temp tables keyed by revision 9, and its text
// through slot 9, content 6 and the address tt:5, which names text 5.
TEST_F(KnownLayouts, TablesOfOneLayoutAndTheLinksOfTheNewerSchemas) {
  const lexer_test::scanned scanned = scan(
      "INSERT INTO text VALUES (5,'Body','utf-8');\n"
      "INSERT INTO slots VALUES (9,1,6,9);\n"
      "INSERT INTO content VALUES (6,4,'sha',1,'tt:5');\n"
      "INSERT INTO actor VALUES (44,NULL,'Ann');\n"
      "INSERT INTO comment VALUES (33,-17,'Why',NULL);\n"
      "INSERT INTO revision_actor_temp VALUES (9,44,'20240101000000',10);\n"
      "INSERT INTO revision_comment_temp VALUES (9,33);\n"
      "INSERT INTO revision VALUES (9,10,0,0,'20240101000000',0,0,12,8,'abc');\n");
  EXPECT_FALSE(scanned.reading.failure.failed()) << scanned.reading.failure.user_message();
  ASSERT_EQ(store->revisions.size(), 1u);
  EXPECT_EQ(user_of(store.get(), store->revisions[0]), "Ann");
  EXPECT_EQ(comment_of(store.get(), store->revisions[0]), "Why");
  uint64_t len = 0;
  // The text comes back as a buffer with its length in len; the buffer is checked before it is
  // turned into a string.
  text_buffer text = mw_store_read_revision_text(store.get(), store->revisions[0], &len);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text.get(), len), "Body");
}

// Category links of the current, upgraded and three-column layouts are all accepted in import mode
// and only counted; each row gets a store of its own.
TEST(KnownLayoutsCategories, LinksOfAnyLayoutAreOnlyCounted) {
  const char *rows[] = {
      "(1,'Help','HELP','','2024-02-03 09:15:00','uppercase','page')",
      "(1,'Help','HELP','2024-02-03 09:15:00','','uppercase','page')",  // upgraded order
      "(1,'Help','HELP')",
  };
  for (const char *row : rows) {
    SCOPED_TRACE(row);
    TempDir dir;
    unique_store store(mw_store_create(dir.path().c_str()));
    const lexer_test::scanned scanned =
        scan_text(store.get(), std::string("INSERT INTO categorylinks VALUES ") + row + ";", 1);
    EXPECT_FALSE(scanned.reading.failure.failed())
        << scanned.reading.failure.user_message();  // the history does not need them
    EXPECT_EQ(store->rows_categorylinks, 1u);
  }
}

TEST_F(KnownLayouts, DeclaredColumnsAreNeverReplacedByALayout) {
  // The column list names the columns; the 10-value row would otherwise be
  // read as the current revision layout.
  const lexer_test::scanned scanned = scan(
      "INSERT INTO revision (rev_timestamp,rev_id,rev_page,a,b,c,d,e,f,g) VALUES "
      "('20240101000000',9,10,0,0,0,0,0,0,0);\n");
  // rev_id comes from the second value, 9, as the column list says, not from the first position
  // the current layout would give it.
  ASSERT_EQ(store->revisions.size(), 1u);
  EXPECT_EQ(store->revisions[0].rev_id, 9u);
  // The schema keeps the statement's own 10 names, and rev_comment_id, a name of the current
  // layout, is absent (-1), so no layout was laid over them.
  EXPECT_EQ(sql_schema_column_count(&scanned.schema, "revision"), 10);
  EXPECT_EQ(sql_schema_find_column(&scanned.schema, "revision", "rev_comment_id"), -1);
}

// Each refused row is followed in the file by a valid text row, which shows where the scan stops:
// the parse returns -1 with a message naming the file, the table and the row's value count, and
// nothing is mapped, not even the later text.
TEST(KnownLayoutsRefused, RowsOfNoKnownLayoutStopTheImportWithTheMessage) {
  const struct {
    const char *name;
    std::string sql;
    std::string table;
    int values;
  } cases[] = {
      {"10 values, no timestamp where the layout has one",
       "INSERT INTO `revision` VALUES (9,10,33,44,20240101000000,0,0,12,8,'abc');", "revision", 10},
      {"a width no release has", "INSERT INTO `revision` VALUES (1,1,1,1,'20240101000001');",
       "revision", 5},
      {"a short page row", "INSERT INTO `page` VALUES (1,0,'Main_Page',5);", "page", 4},
      {"a text where an id stands", "INSERT INTO `text` VALUES ('1','One','utf-8');", "text", 3},
      {"slots of an unknown width", "INSERT INTO `slots` VALUES (1,1);", "slots", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string dump = dir / "data.sql";
    // The dump is a real file here, since the message must begin with its path.
    testing_support::write_file(dump, c.sql + "\nINSERT INTO `text` VALUES (2,'Later','utf-8');\n");
    unique_store store(mw_store_create((dir / "work").c_str()));
    char err[512] = "";
    EXPECT_EQ(mw_lexer_parse(dump.c_str(), store.get(), 1, err, sizeof err), -1);
    EXPECT_EQ(std::string(err),
              dump + " has no CREATE TABLE for `" + c.table + "`, and its rows (" +
                  std::to_string(c.values) +
                  " values) match no known MediaWiki layout: give the table definitions "
                  "with --schema FILE (a mysqldump --no-data dump)");
    EXPECT_TRUE(store->pages.empty());
    EXPECT_TRUE(store->revisions.empty());
    EXPECT_TRUE(store->texts.empty());  // the scan stopped at the refused row

    // Inspection maps nothing and so needs no layout.
    unique_store counted(mw_store_create(nullptr));
    EXPECT_EQ(mw_lexer_parse(dump.c_str(), counted.get(), 0, err, sizeof err), 0) << err;
    EXPECT_EQ(counted->rows_text, c.table == "text" ? 2u : 1u);
  }
}

// Definitions read from a separate file name the columns of a dump that has none: rev_page,
// rev_id, rev_timestamp in that order, so the row (10,5,...) gives page 10 and revision 5. Only
// the definitions are taken from the schema file; its row, server version and completion comment
// are not read, so the generator comes from the data file and the dump timestamp stays empty.
TEST(KnownLayoutsSchema, DefinitionsReadFirstNameTheColumnsOfADataOnlyDump) {
  TempDir dir;
  const std::string schema = dir / "schema.sql";
  const std::string data = dir / "data.sql";
  testing_support::write_file(
      schema,
      "-- MySQL dump 10.13\n-- Server version\t5.0.0-schema\n"
      "CREATE TABLE `revision` (`rev_page` int, `rev_id` int, `rev_timestamp` binary(14));\n"
      "INSERT INTO `revision` VALUES (1,2,'20000101000000');\n"
      "-- Dump completed on 1999-01-01\n");
  testing_support::write_file(data,
                              "-- Server version\t8.0.36\n"
                              "INSERT INTO `revision` VALUES (10,5,'20240101000000');\n");
  unique_store store(mw_store_create((dir / "work").c_str()));
  char err[512] = "";
  sql_schema tables;
  mw_failure failure;
  ASSERT_EQ(mw_lexer_read_schema(schema.c_str(), &tables, &failure), 0)
      << failure.library_message();
  ASSERT_EQ(mw_lexer_parse(data.c_str(), store.get(), 1, err, sizeof err, nullptr, &tables), 0)
      << err;
  ASSERT_EQ(store->revisions.size(), 1u);  // the schema file's row is not read
  EXPECT_EQ(store->revisions[0].rev_id, 5u);
  EXPECT_EQ(store->revisions[0].page_id, 10u);
  EXPECT_EQ(store->rows_revision, 1u);
  EXPECT_STREQ(store->generator, "MySQL 8.0.36");
  EXPECT_STREQ(store->dump_timestamp, "");  // the schema file's comments are not read

  // A missing schema file returns -1 and names the path in the failure's library message.
  EXPECT_EQ(mw_lexer_read_schema((dir / "missing.sql").c_str(), &tables, &failure), -1);
  EXPECT_EQ(failure.library_message(), "Failed to open schema file: " + dir / "missing.sql");
}

// The truth file of a real dump, parsed.
struct truth_doc {
  // Parses the JSON file with no flags, the default allocator and no error details; doc is null
  // when the file can't be read or parsed, which the caller asserts.
  explicit truth_doc(const std::string &path)
      : doc(yyjson_read_file(path.c_str(), 0, nullptr, nullptr)) {}
  ~truth_doc() { yyjson_doc_free(doc); }
  yyjson_doc *doc;
};

// yyjson_obj_get returns null for a missing key and yyjson_get_str null for a non-string, so such
// fields read as <missing> rather than building a string from a null pointer.
std::string str_of(yyjson_val *obj, const char *key) {
  const char *s = yyjson_get_str(yyjson_obj_get(obj, key));
  return s ? s : "<missing>";
}

std::string text_of(const mw_store_t *store, const mw_revision_t &rev) {
  uint64_t len = 0;
  text_buffer b = mw_store_read_revision_text(store, rev, &len);
  return b ? std::string(b.get(), len) : "<none>";
}

// For each .sql dump in the real-world folder, with its .truth.json beside it, five reshaped
// copies are imported and each revision is compared with the truth: ids, timestamp, user, comment
// and text length. The test is skipped when no folder is found.
TEST(KnownLayoutsRealDumps, EveryShapeOfEveryRealDumpMapsAsTheWikiHadIt) {
  const std::string folder = testing_support::real_world_dir();
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  int dumps = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".sql") continue;
    const std::string path = entry.path().string();
    ++dumps;
    const std::string plain = testing_support::read_file(path);
    truth_doc truth(path + ".truth.json");
    ASSERT_NE(truth.doc, nullptr) << path;
    yyjson_val *revisions = yyjson_obj_get(yyjson_doc_get_root(truth.doc), "revisions");
    const struct {
      const char *name;
      std::string sql;
      bool with_schema;
    } shapes[] = {
        {"--insert-ignore", dump_shapes::with_insert_form(plain, "INSERT IGNORE INTO"), false},
        {"--replace", dump_shapes::with_insert_form(plain, "REPLACE INTO"), false},
        {"--compatible=ansi", dump_shapes::with_ansi_quotes(plain), false},
        {"--no-create-info", dump_shapes::data_only(plain), false},
        {"--no-create-info with --schema", dump_shapes::data_only(plain), true},
    };
    for (const auto &shape : shapes) {
      SCOPED_TRACE(path + ", " + shape.name);
      TempDir dir;
      testing_support::write_file(dir / "dump.sql", shape.sql);
      // The definitions file is written for every shape but read only where with_schema is set;
      // otherwise tables stays empty and the data-only shape must be read through the known
      // layouts.
      testing_support::write_file(dir / "schema.sql", dump_shapes::definitions_only(plain));
      unique_store store(mw_store_create((dir / "work").c_str()));
      char err[512] = "";
      sql_schema tables;
      if (shape.with_schema) {
        mw_failure failure;
        ASSERT_EQ(mw_lexer_read_schema((dir / "schema.sql").c_str(), &tables, &failure), 0);
      }
      ASSERT_EQ(mw_lexer_parse((dir / "dump.sql").c_str(), store.get(), 1, err, sizeof err, nullptr,
                               &tables),
                0)
          << err;
      // Indexes of store->revisions in the order the truth file lists them; entry i of the truth
      // array is compared with revisions[order[i]].
      const std::vector<uint32_t> order = mw_store_revision_order(*store);
      ASSERT_EQ(store->revisions.size(), yyjson_arr_size(revisions));
      size_t i, n;
      yyjson_val *r;
      yyjson_arr_foreach(revisions, i, n, r) {
        const mw_revision_t &rev = store->revisions[order[i]];
        SCOPED_TRACE("revision " + std::to_string(rev.rev_id));
        EXPECT_EQ(rev.rev_id, yyjson_get_uint(yyjson_obj_get(r, "rev_id")));
        EXPECT_EQ(rev.page_id, yyjson_get_uint(yyjson_obj_get(r, "page_id")));
        EXPECT_EQ(timestamp_of(store.get(), rev), str_of(r, "timestamp"));
        EXPECT_EQ(user_of(store.get(), rev), str_of(r, "user"));
        EXPECT_EQ(comment_of(store.get(), rev), str_of(r, "comment"));
        // Text is compared by length only.
        EXPECT_EQ(text_of(store.get(), rev).size(), yyjson_get_uint(yyjson_obj_get(r, "text_len")));
      }
    }
  }
  // Fails a folder that exists but holds no .sql file, which would otherwise pass with nothing
  // checked.
  EXPECT_GT(dumps, 0);
}

}  // namespace
