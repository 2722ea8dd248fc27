// How a dump ends: a file cut short inside a statement, a tuple, a quoted
// literal or a comment is told apart from one that ends as it should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "mw_lexer/lexer.h"
#include "mw_reader/read_dump.h"
#include "support/test_support.h"

namespace {

// An empty table means the dump did not end inside an INSERT.
struct ending_case {
  const char *name;
  std::string cut_after;  // the dump is cut right after the first of these
  bool keep_cut_text;     // false: cut before it
  dump_reading::ending end;
  const char *table;
  const char *warning;  // "" for none
};

TEST(DumpEnding, ACutDumpIsToldFromAWholeOne) {
  const std::string whole =
      testing_support::read_file(std::string(TESSEL_SOURCE_DIR) + "/samples/smallwiki.sql");
  ASSERT_FALSE(whole.empty());
  const std::string cut_short = ": the file looks cut short";
  // Each cut is made at the first occurrence of cut_after. In the last case the text is cut before
  // "-- Dump completed", so every statement ends properly and only the missing completion line is
  // reported.
  const ending_case cases[] = {
      {"whole", "", true, dump_reading::ending::clean, "", ""},
      {"inside a text literal", "(5,'== Mount Etna", true, dump_reading::ending::in_insert, "text",
       "DUMP ends inside an INSERT statement for table `text` at byte "},
      {"between two tuples", "'utf-8'),", true, dump_reading::ending::in_insert, "text",
       "DUMP ends inside an INSERT statement for table `text` at byte "},
      {"inside a table definition", "CREATE TABLE `page` (\n  `page_id", true,
       dump_reading::ending::in_statement, "", "DUMP ends inside a statement at byte "},
      {"inside a conditional comment", "/*!40101 SET CHARACTER_SET_RES", true,
       dump_reading::ending::in_comment, "", "DUMP ends inside a comment at byte "},
      {"before the completion line", "-- Dump completed", false, dump_reading::ending::clean, "",
       "no 'Dump completed' line: the dump may be incomplete"},
  };
  for (const ending_case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string dump = whole;
    if (!c.cut_after.empty()) {
      size_t at = whole.find(c.cut_after);
      ASSERT_NE(at, std::string::npos);
      dump = whole.substr(0, c.keep_cut_text ? at + c.cut_after.size() : at);
    }
    unique_store store(mw_store_create(nullptr));
    // "DUMP" is the name the warnings begin with.
    const dump_reading reading = lexer_test::scan_text(store.get(), dump, 0, "DUMP").reading;
    EXPECT_EQ(reading.end, c.end);
    EXPECT_EQ(reading.end_table, c.table);
    const std::vector<std::string> warnings = mw_dump_ending_warnings(reading, *store);
    if (c.warning[0] == '\0') {
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    // A clean ending's warning carries no offset.
    if (c.end == dump_reading::ending::clean) {
      EXPECT_EQ(warnings[0], c.warning);
    } else {
      // For a cut dump the reported offset is the full length of the text read. For example, a
      // 1000-byte cut gives "... at byte 1000: the file looks cut short", and mw_dump_cut_message
      // returns that same line.
      EXPECT_EQ(reading.end_offset, dump.size());
      EXPECT_EQ(warnings[0], c.warning + std::to_string(dump.size()) + cut_short);
      EXPECT_EQ(mw_dump_cut_message(reading), warnings[0]);
    }
  }
}

// Without a mysqldump header nothing promised a completion line.
TEST(DumpEnding, OnlyAMysqldumpHeaderPromisesACompletionLine) {
  // This text has no mysqldump header line, so a missing "Dump completed" line raises no warning.
  unique_store store(mw_store_create(nullptr));
  const dump_reading reading =
      lexer_test::scan_text(store.get(), "INSERT INTO page VALUES (1,0,'A',1);\n", 0).reading;
  EXPECT_EQ(reading.end, dump_reading::ending::clean);
  EXPECT_TRUE(mw_dump_ending_warnings(reading, *store).empty());
}

}  // namespace
