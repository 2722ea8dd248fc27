// The SQL reader's schema: column names per table, found by name whatever
// the letter case, for every table a dump declares.
#include <gtest/gtest.h>

#include <string>

#include "mw_lexer/sql_schema.h"

namespace {

// The second add passes "PAGE" yet joins the table made by "page", so only one table exists and it
// keeps the first spelling. Lookups with any mix of case then find "page_title" at index 1 of 2
// columns.
TEST(SqlSchema, TablesAndColumnsMatchIgnoringCaseAndKeepTheFirstSpelling) {
  sql_schema schema;
  EXPECT_EQ(sql_schema_add_column(&schema, "page", "page_id"), 0);
  EXPECT_EQ(sql_schema_add_column(&schema, "PAGE", "page_title"), 1);
  ASSERT_EQ(schema.tables.size(), 1u);
  EXPECT_STREQ(schema.tables[0].table_name, "page");
  EXPECT_EQ(sql_schema_find_column(&schema, "Page", "PAGE_TITLE"), 1);
  EXPECT_EQ(sql_schema_column_count(&schema, "pAgE"), 2);
}

// Adding "REV_ID" after "rev_id" is not merged with it. It gets its own index 2 and raises the
// count to 3, while find_column still answers with the earlier index 0.
TEST(SqlSchema, ASecondRegistrationOfAColumnAppendsAndLookupsTakeTheFirst) {
  sql_schema schema;
  sql_schema_add_column(&schema, "revision", "rev_id");
  sql_schema_add_column(&schema, "revision", "rev_page");
  EXPECT_EQ(sql_schema_add_column(&schema, "revision", "REV_ID"), 2);
  EXPECT_EQ(sql_schema_find_column(&schema, "revision", "rev_id"), 0);
  EXPECT_EQ(sql_schema_column_count(&schema, "revision"), 3);
}

// A table holds at most 64 columns, indices 0 to 63. The add that would make a 65th returns -1 and
// stores nothing, so the count stays 64 and "c64" cannot be found.
TEST(SqlSchema, The65thColumnIsRefusedAndTheFirst64KeepTheirIndices) {
  sql_schema schema;
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(sql_schema_add_column(&schema, "wide", ("c" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(sql_schema_add_column(&schema, "wide", "c64"), -1);
  EXPECT_EQ(sql_schema_column_count(&schema, "wide"), 64);
  EXPECT_EQ(sql_schema_find_column(&schema, "wide", "c64"), -1);
  EXPECT_EQ(sql_schema_find_column(&schema, "wide", "c63"), 63);
  EXPECT_EQ(sql_schema_find_column(&schema, "wide", "c0"), 0);
  // Another table is not affected by the full one.
  EXPECT_EQ(sql_schema_add_column(&schema, "narrow", "x"), 0);
}

// Seventy tables of two columns each must all stay findable, each with its own second column at
// index 1. So the 64-column cap per table puts no such cap on tables.
TEST(SqlSchema, EveryTableIsKeptHoweverMany) {
  sql_schema schema;
  for (int t = 0; t < 70; ++t) {
    const std::string table = "table_" + std::to_string(t);
    ASSERT_EQ(sql_schema_add_column(&schema, table.c_str(), "id"), 0);
    ASSERT_EQ(sql_schema_add_column(&schema, table.c_str(), ("col_" + table).c_str()), 1);
  }
  EXPECT_EQ(schema.tables.size(), 70u);
  for (int t = 0; t < 70; ++t) {
    const std::string table = "table_" + std::to_string(t);
    EXPECT_EQ(sql_schema_find_column(&schema, table.c_str(), ("col_" + table).c_str()), 1) << table;
  }
}

// Names longer than 63 bytes are stored cut to 63 bytes, and lookups compare against those stored
// names. A query giving either name in full therefore misses (-1), and only the two cut names
// together find index 0.
TEST(SqlSchema, LongNamesAreCutTo63BytesAndNotFoundInFull) {
  sql_schema schema;
  const std::string table(80, 't'), column(70, 'c');
  ASSERT_EQ(sql_schema_add_column(&schema, table.c_str(), column.c_str()), 0);
  EXPECT_EQ(std::string(schema.tables[0].table_name), table.substr(0, 63));
  EXPECT_EQ(std::string(schema.tables[0].column_names[0]), column.substr(0, 63));
  EXPECT_EQ(sql_schema_find_column(&schema, table.c_str(), column.substr(0, 63).c_str()), -1);
  EXPECT_EQ(sql_schema_find_column(&schema, table.substr(0, 63).c_str(), column.c_str()), -1);
  EXPECT_EQ(
      sql_schema_find_column(&schema, table.substr(0, 63).c_str(), column.substr(0, 63).c_str()),
      0);
}

// A null schema, table or column makes add and find return -1 and column_count return 0. An
// unknown table or column behaves the same way.
TEST(SqlSchema, NullArgumentsAndUnknownNamesGiveMinusOne) {
  sql_schema schema;
  sql_schema_add_column(&schema, "page", "page_id");
  EXPECT_EQ(sql_schema_add_column(nullptr, "page", "x"), -1);
  EXPECT_EQ(sql_schema_add_column(&schema, nullptr, "x"), -1);
  EXPECT_EQ(sql_schema_add_column(&schema, "page", nullptr), -1);
  EXPECT_EQ(sql_schema_find_column(nullptr, "page", "page_id"), -1);
  EXPECT_EQ(sql_schema_find_column(&schema, nullptr, "page_id"), -1);
  EXPECT_EQ(sql_schema_find_column(&schema, "page", nullptr), -1);
  EXPECT_EQ(sql_schema_find_column(&schema, "revision", "page_id"), -1);
  EXPECT_EQ(sql_schema_find_column(&schema, "page", "page_title"), -1);
  EXPECT_EQ(sql_schema_column_count(&schema, "revision"), 0);
  EXPECT_EQ(sql_schema_column_count(nullptr, "page"), 0);
  // The rejected adds changed nothing: the schema still has one table holding one column.
  EXPECT_EQ(schema.tables.size(), 1u);
  EXPECT_EQ(schema.tables[0].column_count, 1);
}

}  // namespace
