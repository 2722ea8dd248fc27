// INSERT INTO statements: which are read, how their tuples are split and
// counted, and what their column lists register.
#include <gtest/gtest.h>

#include <string>

#include "lexer_test_util.h"
#include "mw_lexer/sql_schema.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using lexer_test::scan_text;
using testing_support::TempDir;

// Row counts of the five tables a scan reads, compared in one EXPECT_EQ through the defaulted ==,
// so a case that miscounts shows every table at once.
struct counts {
  uint64_t page, revision, text, slots, categorylinks;
  bool operator==(const counts &) const = default;
};

// Copies the store's counters in the struct's field order; each case's want lists them in that
// same order, page first and categorylinks last.
counts counts_of(const mw_store_t &s) {
  return {s.rows_page, s.rows_revision, s.rows_text, s.rows_slots, s.rows_categorylinks};
}

// Lets gtest print a counts value by table name when a comparison fails, rather than as raw bytes.
std::ostream &operator<<(std::ostream &os, const counts &c) {
  return os << "{page " << c.page << ", revision " << c.revision << ", text " << c.text
            << ", slots " << c.slots << ", categorylinks " << c.categorylinks << "}";
}

// Every case runs twice, once inspecting and once importing, and must give the same counts both
// times; refused_on_import marks the one case whose import reports a failure although its row is
// still counted. A quote inside a skipped table's string hides the statement written there, and
// input cut off inside a tuple or right after its '(' still counts that tuple, so '(1),(' gives 2.
TEST(InsertInto, RowsAreCountedPerTable) {
  const struct {
    const char *name;
    std::string sql;
    counts want;
    bool refused_on_import = false;
  } cases[] = {
      {"one statement, two tuples",
       "INSERT INTO `page` VALUES (1,0,'A'),(2,0,'B');",
       {2, 0, 0, 0, 0}},
      {"each of the five tables",
       "INSERT INTO `page` VALUES (1);INSERT INTO `revision` VALUES (1),(2);"
       "INSERT INTO `text` VALUES (1,'x'),(2,'y'),(3,'z');"
       "INSERT INTO `slots` VALUES (1,1,1,0),(2,1,2,0),(3,1,3,0),(4,1,4,0);"
       "INSERT INTO `categorylinks` VALUES (1,'C'),(2,'C'),(3,'C'),(4,'C'),(5,'C');",
       {1, 2, 3, 4, 5}},
      {"names in capitals",
       "INSERT INTO PAGE VALUES (1);insert into `Revision` values (1);",
       {1, 1, 0, 0, 0}},
      {"singular VALUE", "INSERT INTO `page` VALUE (1);", {1, 0, 0, 0, 0}},
      {"tuples on lines of their own",
       "INSERT INTO `page` VALUES\n(1),\n(2)\n(3);",
       {3, 0, 0, 0, 0}},
      {"parentheses and separators inside strings",
       "INSERT INTO `text` VALUES (1,'a),(b'),(2,'c;d'),(3,'e\\'),(f');",
       {0, 0, 3, 0, 0}},
      {"INSERT IGNORE", "INSERT IGNORE INTO `page` VALUES (1),(2);", {2, 0, 0, 0, 0}},
      {"REPLACE", "replace into `page` VALUES (1),(2);", {2, 0, 0, 0, 0}},
      {"a priority before INTO",
       "INSERT LOW_PRIORITY INTO `page` VALUES (1);INSERT DELAYED INTO `revision` VALUES (1);"
       "INSERT HIGH_PRIORITY INTO `text` VALUES (1,'x');"
       "REPLACE DELAYED INTO `slots` VALUES (1,1,1,1);",
       {1, 1, 1, 1, 0}},
      {"a priority and IGNORE",
       "INSERT DELAYED IGNORE INTO `page` VALUES (1),(2),(3);",
       {3, 0, 0, 0, 0}},
      {"double-quoted names",
       "INSERT INTO \"page\" VALUES (1);INSERT IGNORE INTO \"text\" "
       "(\"old_id\",\"old_text\") VALUES (1,'x');",
       {1, 0, 1, 0, 0}},
      {"REPLACE ... SELECT is skipped", "REPLACE INTO `page` SELECT * FROM x;", {0, 0, 0, 0, 0}},
      {"INSERT without INTO is skipped", "INSERT IGNORE `page` VALUES (1);", {0, 0, 0, 0, 0}},
      {"statement ends after the modifiers", "INSERT IGNORE", {0, 0, 0, 0, 0}},
      {"INSERT ... SELECT is skipped", "INSERT INTO `page` SELECT * FROM x;", {0, 0, 0, 0, 0}},
      {"other tables are skipped whole",
       "INSERT INTO `user` (`user_id`,`user_name`) VALUES (1,'x);INSERT INTO page VALUES (9);');"
       "INSERT INTO `page` VALUES (1);",
       {1, 0, 0, 0, 0}},
      {"prefix-like names are other tables",
       "INSERT INTO `pages` VALUES (1);"
       "INSERT INTO `mw_page` VALUES (1);",
       {0, 0, 0, 0, 0}},
      // counted, but a page without an id is no page to import
      {"empty parentheses are a tuple", "INSERT INTO `page` VALUES ();", {1, 0, 0, 0, 0}, true},
      {"input ends inside a tuple", "INSERT INTO `page` VALUES (1,0,'A'),(2,0,'B", {2, 0, 0, 0, 0}},
      {"input ends after an opening parenthesis",
       "INSERT INTO `page` VALUES (1),(",
       {2, 0, 0, 0, 0}},
  };
  // Declared, so that an import maps these short rows by name.
  const std::string tables =
      "CREATE TABLE page (page_id int, page_namespace int, page_title varbinary(255));"
      "CREATE TABLE revision (rev_id int);CREATE TABLE text (old_id int, old_text blob);"
      "CREATE TABLE slots (slot_revision_id bigint, slot_role_id int, slot_content_id bigint);"
      "CREATE TABLE categorylinks (cl_from int, cl_to varbinary(255));";
  for (int mode : {0, 1}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode ? " (import)" : " (inspect)"));
      TempDir dir;
      // Mode 0 gets a store with no directory, as inspection needs none; mode 1 gets one under a
      // temporary directory that lives for this case only.
      unique_store store(mw_store_create(mode ? dir.path().c_str() : nullptr));
      const lexer_test::scanned scan = scan_text(store.get(), tables + c.sql, mode);
      // Only the import of a refused case may fail; in inspection the same input reads without
      // failure, and the failure's message is printed if the expectation breaks.
      EXPECT_EQ(scan.reading.failure.failed(), mode == 1 && c.refused_on_import)
          << scan.reading.failure.user_message();
      // Counts match the case in both modes, the refused one included, so counting does not wait
      // on a row being mapped.
      EXPECT_EQ(counts_of(*store), c.want);
    }
  }
}

// Inspection on a plain store: the column lists of page and actor are registered at their
// zero-based positions, while user's list is not, so its column count is 0; the page row is still
// counted.
TEST(InsertInto, ColumnListsOfTheReadTablesAreRegistered) {
  mw_store_t store;
  const lexer_test::scanned scan =
      scan_text(&store,
                "INSERT INTO `user` (`user_id`, `user_name`) VALUES (1,'u');\n"
                "INSERT INTO `page` (`page_id`, `page_title`) VALUES (1,'P');\n"
                "INSERT INTO `actor` (`actor_id`,`actor_name`) VALUES (1,'A');\n",
                0);
  EXPECT_EQ(sql_schema_find_column(&scan.schema, "page", "page_title"), 1);
  EXPECT_EQ(sql_schema_find_column(&scan.schema, "actor", "actor_name"), 1);
  EXPECT_EQ(sql_schema_column_count(&scan.schema, "user"), 0);
  EXPECT_EQ(store.rows_page, 1u);
}

// A column list with a qualified name and an unmatched quote still ends before its tuple: page_id
// stays at position 0 and the one tuple is counted in import mode.
TEST(InsertInto, ColumnListWithStrayBytesStillEnds) {
  mw_store_t store;
  const lexer_test::scanned scan =
      scan_text(&store, "INSERT INTO `page` (`page_id`, t.`page_title`, 'x) VALUES (5,'T');", 1);
  EXPECT_EQ(sql_schema_find_column(&scan.schema, "page", "page_id"), 0);
  EXPECT_EQ(store.rows_page, 1u);
}

// An empty backquoted name directly before page_id must not swallow its first byte: page_id is
// found whole at position 0 and page_title at 1, so the empty name takes no position.
TEST(InsertInto, ColumnAfterAnEmptyQuotedNameKeepsItsFirstByte) {
  mw_store_t store;
  const lexer_test::scanned scan =
      scan_text(&store, "INSERT INTO `page` (``page_id, page_title) VALUES (5,'T');", 0);
  EXPECT_EQ(sql_schema_find_column(&scan.schema, "page", "page_id"), 0);
  EXPECT_EQ(sql_schema_find_column(&scan.schema, "page", "page_title"), 1);
}

// Values reach the page mapping by position: an empty value between two commas reads as namespace
// 0, values past the three declared columns are ignored, spaces around values are dropped, a
// negative namespace keeps its sign, and a title cut off by the end of input keeps what was read.
TEST(InsertInto, TupleValuesReachTheRowMappingInOrder) {
  TempDir dir;
  unique_store store(mw_store_create(dir.path().c_str()));
  scan_text(store.get(),
            "CREATE TABLE page (page_id int, page_namespace int, page_title varbinary(255));"
            "INSERT INTO `page` VALUES (1,,'Two commas'),(3,-4,'Three',0,0,0,0,0,0,0,0,0,0)"
            ",\n(4 , 1 , 'Spaced' ),(5,0,'Trunc",
            1);
  // ASSERT, not EXPECT, so that the loop below never indexes past the mapped pages.
  ASSERT_EQ(store->pages.size(), 4u);
  const struct {
    uint32_t id;
    int32_t ns;
    const char *title;
  } want[] = {{1, 0, "Two commas"}, {3, -4, "Three"}, {4, 1, "Spaced"}, {5, 0, "Trunc"}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store->pages[i].page_id, want[i].id);
    EXPECT_EQ(store->pages[i].namespace_id, want[i].ns);
    EXPECT_STREQ(store->pages[i].title, want[i].title);
  }
}

TEST(InsertInto, TupleKeepsItsFirst64ValuesAndReadsPastTheRest) {
  // page_title is the 64th column; the tuple has 70 values, the last ones
  // holding what would end a tuple or a statement if they were misread.
  std::string create = "CREATE TABLE `page` (`page_id` int";
  // The 62 filler columns c1 to c62 after page_id put page_title at the 64th position (index 63),
  // with two more columns declared after it.
  for (int i = 1; i < 63; ++i) create += ", `c" + std::to_string(i) + "` int";
  create += ", `page_title` varbinary(255), `c64` int, `c65` int);\n";
  auto tuple = [](int id, const std::string &title) {
    std::string t = "(" + std::to_string(id);
    // As many zeros as filler columns, so the title is the tuple's 64th value, the last one kept.
    for (int i = 1; i < 63; ++i) t += ",0";
    // After the title come string values holding '),(' and then ');INSERT INTO page VALUES (8);',
    // followed by plain values; they must be skipped as strings, or a third page or row would
    // appear.
    t += ",'" + title + "','),(9,'";
    t += ",');INSERT INTO page VALUES (8);',NULL,4,5,6,7)";
    return t;
  };
  TempDir dir;
  unique_store store(mw_store_create(dir.path().c_str()));
  scan_text(
      store.get(),
      create + "INSERT INTO `page` VALUES " + tuple(1, "First") + "," + tuple(2, "Second") + ";",
      1);
  // Exactly two rows: nothing inside the quoted surplus values started a tuple or a statement.
  EXPECT_EQ(store->rows_page, 2u);
  ASSERT_EQ(store->pages.size(), 2u);
  EXPECT_EQ(store->pages[0].page_id, 1u);
  EXPECT_STREQ(store->pages[0].title, "First");
  EXPECT_EQ(store->pages[1].page_id, 2u);
  EXPECT_STREQ(store->pages[1].title, "Second");
}

// Inspection on a plain store counts the rows of each read table, text's two tuples included, but
// maps no page, revision or text, keeps no actor name, and opens no text spool file nor sets its
// path.
TEST(InsertInto, InspectionCountsButMapsAndSpoolsNothing) {
  mw_store_t store;
  scan_text(&store,
            "INSERT INTO page VALUES (1,0,'A');INSERT INTO revision VALUES (1,1,1);"
            "INSERT INTO text VALUES (1,'body',''),(2,'more','');"
            "INSERT INTO slots VALUES (1,1,1,1);INSERT INTO categorylinks VALUES (1,'C');"
            "INSERT INTO actor VALUES (1,1,'U');INSERT INTO comment VALUES (1,0,'c',NULL);",
            0);
  EXPECT_EQ(counts_of(store), (counts{1, 1, 2, 1, 1}));
  EXPECT_TRUE(store.pages.empty());
  EXPECT_TRUE(store.revisions.empty());
  EXPECT_TRUE(store.texts.empty());
  EXPECT_EQ(store.names.size(), 0u);  // no actor name
  EXPECT_FALSE(store.text_file);
  EXPECT_TRUE(store.text_path.empty());
}

}  // namespace
