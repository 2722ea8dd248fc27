// CREATE TABLE column capture: the column names of every table, in order,
// and nothing of keys, types, defaults or options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "mw_lexer/reader.h"
#include "mw_lexer/sql_schema.h"
#include "mw_store/store.h"

namespace {

using lexer_test::open_memory;
using lexer_test::rest_of;
using lexer_test::scan_text;

// Copies column_count names from the table's column_names array. An unregistered table gives an
// empty vector, the same as a table registered with no columns.
std::vector<std::string> columns_of(const sql_schema &schema, const std::string &table) {
  for (const auto &t : schema.tables)
    if (table == t.table_name)
      return std::vector<std::string>(t.column_names, t.column_names + t.column_count);
  return {};
}

// Besides its seven columns, the definition holds keys, a default of escaped NUL bytes, a key on
// page_len (which is not a declared column) and a table COMMENT containing a semicolon. None of
// these may add a column.
const char kTypicalPage[] =
    "CREATE TABLE `page` (\n"
    "  `page_id` int(10) unsigned NOT NULL AUTO_INCREMENT,\n"
    "  `page_namespace` int(11) NOT NULL DEFAULT 0,\n"
    "  `page_title` varbinary(255) NOT NULL DEFAULT '',\n"
    "  `page_random` double unsigned NOT NULL DEFAULT 0,\n"
    "  `page_touched` binary(14) NOT NULL DEFAULT '\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0',\n"
    "  `page_latest` int(10) unsigned NOT NULL DEFAULT 0,\n"
    "  `page_content_model` varbinary(32) DEFAULT NULL,\n"
    "  PRIMARY KEY (`page_id`),\n"
    "  UNIQUE KEY `name_title` (`page_namespace`,`page_title`),\n"
    "  KEY `page_random` (`page_random`),\n"
    "  KEY `page_len` (`page_len`)\n"
    ") ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=binary COMMENT='a;b';";

TEST(CreateTable, TypicalMysqldumpTableRegistersExactlyItsColumns) {
  // parse_create_table expects the stream to be already past the "CREATE TABLE" words, so they are
  // cut off here. The trailing "\nNEXT" checks that parsing stops right after the closing
  // semicolon.
  auto s = open_memory(std::string(kTypicalPage).substr(strlen("CREATE TABLE")) + "\nNEXT");
  sql_schema schema;
  parse_create_table(s.get(), &schema);
  EXPECT_EQ(columns_of(schema, "page"),
            (std::vector<std::string>{"page_id", "page_namespace", "page_title", "page_random",
                                      "page_touched", "page_latest", "page_content_model"}));
  EXPECT_EQ(rest_of(s.get()), "\nNEXT");
  EXPECT_EQ(schema.tables.size(), 1u);
}

// name labels the trace, sql is the full statement, table is the name looked up afterwards, and
// columns is the expected list in order.
struct create_case {
  const char *name;
  std::string sql;
  std::string table;
  std::vector<std::string> columns;
};

TEST(CreateTable, TableOfCases) {
  // The expected table name is the first 63 of these 80 bytes.
  const std::string long_name(80, 'n');
  // Key words are matched in any letter case. SPATIAL is not among them, so it registers as a
  // column. A leading underscore or digit is dropped from a bare name. A file that ends
  // mid-statement keeps the columns seen so far.
  const create_case cases[] = {
      {"IF NOT EXISTS",
       "CREATE TABLE IF NOT EXISTS `page` (`a` int, `b` int);",
       "page",
       {"a", "b"}},
      {"keys in small letters",
       "create table t (`a` int, primary key (`a`), unique key `u` (`b`), key `k` (`c`),"
       " index `i` (`d`), fulltext key `f` (`e`), constraint `x` foreign key (`f`),"
       " check (`a` > 0), `z` int);",
       "t",
       {"a", "z"}},
      {"literals with commas, parentheses and quotes",
       "CREATE TABLE t (`a` varchar(9) DEFAULT 'x,(y' COMMENT 'it\\'s, (1)',"
       " `b` enum('p,q','r)') DEFAULT 'it''s,', `c` int COMMENT \"d,\"\"e\", `d` int);",
       "t",
       {"a", "b", "c", "d"}},
      {"bare names and types",
       "CREATE TABLE t (a int(10) unsigned, b_2 text, c$ blob);",
       "t",
       {"a", "b_2", "c$"}},
      {"double-quoted names (--compatible=ansi)",
       "CREATE TABLE \"t\" (\n  \"id\" int(10) NOT NULL DEFAULT '0',\n"
       "  \"b\" varchar(9) DEFAULT 'x,\"(y',\n  PRIMARY KEY (\"id\"),\n"
       "  KEY \"b_key\" (\"b\",\"id\")\n);",
       "t",
       {"id", "b"}},
      {"leading underscore and digits dropped",
       "CREATE TABLE t (_x int, 9y int);",
       "t",
       {"x", "y"}},
      {"a definition of another word",
       "CREATE TABLE t (`a` int, SPATIAL KEY `s` (`g`));",
       "t",
       {"a", "SPATIAL"}},
      {"80-byte table name",
       "CREATE TABLE `" + long_name + "` (`a` int);",
       long_name.substr(0, 63),
       {"a"}},
      {"file ends inside the statement",
       "CREATE TABLE `t` (`a` int, `b` varchar(10",
       "t",
       {"a", "b"}},
      {"CREATE TABLE ... LIKE registers nothing", "CREATE TABLE `t` LIKE `u`;", "t", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    mw_store_t store;
    const lexer_test::scanned scan = scan_text(&store, c.sql, 0);
    EXPECT_EQ(columns_of(scan.schema, c.table), c.columns);
  }
}

// The ';' inside the quoted default does not end the first statement. The INSERT that follows the
// two definitions is still counted as a page row.
TEST(CreateTable, EveryTableIsRegisteredAndTheNextStatementIsRead) {
  mw_store_t store;
  const lexer_test::scanned scan =
      scan_text(&store,
                "CREATE TABLE `user` (`user_id` int, `user_name` varchar(255) DEFAULT ';');\n"
                "CREATE TABLE `category` (`cat_id` int, `cat_title` varchar(255));\n"
                "INSERT INTO `page` VALUES (1);",
                0);
  EXPECT_EQ(columns_of(scan.schema, "user"), (std::vector<std::string>{"user_id", "user_name"}));
  EXPECT_EQ(columns_of(scan.schema, "category"), (std::vector<std::string>{"cat_id", "cat_title"}));
  EXPECT_EQ(store.rows_page, 1u);
}

// Declaring a table named content sets has_content_table, even with no rows.
TEST(CreateTable, DeclaringTheContentTableIsRemembered) {
  mw_store_t store;
  const lexer_test::scanned scan = scan_text(
      &store, "CREATE TABLE `content` (`content_id` bigint, `content_address` varbinary(255));", 0);
  EXPECT_TRUE(scan.schema.has_content_table);
}

}  // namespace
