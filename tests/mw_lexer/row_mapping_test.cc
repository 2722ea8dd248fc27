// Rows into store records in import mode: columns by name, and the
// conversions and defaults in between. Tables the dump does not declare are
// covered by known_layouts_test.cc.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "mw_store/store.h"
#include "support/revision_fields.h"
#include "support/test_support.h"

namespace {

using lexer_test::scan_text;
using testing_support::TempDir;

// The fixture's store lives in a "work" subdirectory of a fresh temporary directory. Each test
// scans SQL in import mode and inspects the store's records and counters directly.
class RowMapping : public ::testing::Test {
 protected:
  // Returns the scan's result, so tests can read the reading's failure message and the learnt
  // schema, such as the table prefix.
  lexer_test::scanned scan(const std::string &sql) { return scan_text(store.get(), sql, 1); }

  // Records a failure unless exactly one revision was stored, but keeps going. On an empty store
  // it appends a default record, so the returned reference is valid and later checks fail instead
  // of reading past the vector. The reference points into store->revisions and would dangle if
  // revisions were added afterwards.
  const mw_revision_t &only_revision() {
    EXPECT_EQ(store->revisions.size(), 1u);
    if (store->revisions.empty()) store->revisions.emplace_back();
    return store->revisions[0];
  }

  std::string text_of(uint32_t id) {
    uint64_t len = 0;
    text_buffer b = mw_store_read_text(store.get(), id, &len);
    return b ? std::string(b.get(), len) : "<none>";
  }

  // Declared before store, so the directory is created first and destroyed last.
  TempDir dir;
  unique_store store{mw_store_create((dir / "work").c_str())};
};

// Every table lists its columns in an unusual order, and page_latest is never read, so each field
// must be found by column name. The revision's own rev_text_id 70 wins over the slot row pointing
// it at content 5.
TEST_F(RowMapping, NamedColumnsAreReadWhereverTheyStand) {
  scan(
      "CREATE TABLE `page` (`page_title` varbinary(255), `page_latest` int, `page_id` int,"
      " `page_namespace` int);\n"
      "INSERT INTO `page` VALUES ('Named',42,7,4);\n"
      "CREATE TABLE `revision` (`rev_timestamp` binary(14), `rev_user_text` varbinary(255),"
      " `rev_comment` blob, `rev_text_id` int, `rev_page` int, `rev_id` int);\n"
      "INSERT INTO `revision` VALUES ('20240101000000','Ann','Fixed typo',70,7,700);\n"
      "CREATE TABLE `slots` (`slot_content_id` bigint, `slot_revision_id` bigint);\n"
      "INSERT INTO `slots` VALUES (5,700);\n"
      "CREATE TABLE `text` (`old_flags` tinyblob, `old_text` mediumblob, `old_id` int);\n"
      "INSERT INTO `text` VALUES ('utf-8','Body',70);\n"
      // A column list names the columns of a table nobody declared.
      "INSERT INTO `actor` (`actor_name`,`actor_id`) VALUES ('Listed',3);\n");
  ASSERT_EQ(store->pages.size(), 1u);
  EXPECT_EQ(store->pages[0].page_id, 7u);
  EXPECT_EQ(store->pages[0].namespace_id, 4);
  EXPECT_STREQ(store->pages[0].title, "Named");
  const mw_revision_t &rev = only_revision();
  EXPECT_EQ(rev.rev_id, 700u);
  EXPECT_EQ(rev.page_id, 7u);
  EXPECT_EQ(rev.text_id, 70u);
  EXPECT_EQ(timestamp_of(store.get(), rev), "20240101000000");
  EXPECT_EQ(user_of(store.get(), rev), "Ann");
  EXPECT_EQ(comment_of(store.get(), rev), "Fixed typo");
  // The link comes from rev_text_id, even though a slot for revision 700 exists.
  EXPECT_EQ(rev.text, text_link::text_id);
  // The slot row is counted even though it does not change the link.
  EXPECT_EQ(store->rows_slots, 1u);
  EXPECT_EQ(text_of(70), "Body");
  // The actor's name went to the pool of names: asking for it adds nothing.
  const size_t names = store->names.size();
  // Interning a name already in the pool returns the existing entry without growing it, so an
  // unchanged size proves the actor row put "Listed" there.
  store->names.intern("Listed");
  EXPECT_EQ(store->names.size(), names);
}

// A revision without a text id reaches its text through its slot, whose
// columns are found by name too.
TEST_F(RowMapping, SlotColumnsAreReadWhereverTheyStand) {
  // Text 700 matches the revision id and text 1 matches slot_origin; neither may be read. With no
  // content table, the slot's content id 5 is the text id.
  scan(
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_timestamp` binary(14));\n"
      "INSERT INTO `revision` VALUES (700,7,'20240101000000');\n"
      "CREATE TABLE `slots` (`slot_content_id` bigint, `slot_origin` bigint,"
      " `slot_revision_id` bigint);\n"
      "INSERT INTO `slots` VALUES (5,1,700);\n"
      "CREATE TABLE `text` (`old_id` int, `old_text` mediumblob, `old_flags` tinyblob);\n"
      "INSERT INTO `text` VALUES (5,'Slot body','utf-8'),(700,'Not this','utf-8'),"
      "(1,'Nor this','utf-8');\n");
  const mw_revision_t &rev = only_revision();
  EXPECT_EQ(rev.text, text_link::text_id);
  // The slot's content id, 5, replaces the revision's text id.
  EXPECT_EQ(rev.text_id, 5u);
  uint64_t len = 0;
  text_buffer text = mw_store_read_revision_text(store.get(), rev, &len);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text.get(), len), "Slot body");
}

TEST_F(RowMapping, ColumnMissingFromAKnownSchemaTakesTheDefault) {
  // A current revision row: at the positions a schema-less reading would
  // use for the user (5), the comment (3) and the text id (2) stand
  // rev_deleted, rev_actor and rev_comment_id.
  scan(
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
      " `rev_actor` bigint, `rev_timestamp` binary(14), `rev_minor_edit` tinyint,"
      " `rev_deleted` tinyint, `rev_len` int, `rev_parent_id` int, `rev_sha1` varbinary(32));\n"
      "INSERT INTO `revision` VALUES (9,1,33,44,'20240101000000',0,0,12,0,'abc');\n"
      "CREATE TABLE `page` (`page_id` int, `page_namespace` int, `page_title` varbinary(255),"
      " `a` int, `b` int, `c` int, `d` int, `e` int, `f` int, `g` int);\n"
      "INSERT INTO `page` VALUES (1,0,'P',3,4,5,6,7,8,9);\n");
  const mw_revision_t &rev = only_revision();
  // With neither rev_user_text nor a resolvable actor, the user is the default.
  EXPECT_EQ(user_of(store.get(), rev), "MediaWiki User");
  EXPECT_EQ(comment_of(store.get(), rev), "");
  EXPECT_EQ(rev.text_id, 9u);            // placeholder: the text is reached through the slot
  EXPECT_EQ(rev.text, text_link::none);  // no slot to reach it through
  // Actor 44 and comment 33, which the dump does not hold.
  EXPECT_EQ(store->unresolved_users, 1u);
  EXPECT_EQ(store->unresolved_comments, 1u);
  // rev_timestamp is read at its declared fifth position.
  EXPECT_EQ(timestamp_of(store.get(), rev), "20240101000000");
  // The seven unknown columns a to g do not stop the page from being mapped by its three named
  // columns.
  ASSERT_EQ(store->pages.size(), 1u);
}

// Table and column names are unquoted here and still recognised. The revision's empty
// rev_user_text is treated like a missing one and gives the default user.
TEST_F(RowMapping, NullsGiveDefaults) {
  scan(
      "CREATE TABLE page (page_id int, page_namespace int, page_title varbinary(255));\n"
      "CREATE TABLE revision (rev_id int, rev_page int, rev_text_id int, rev_comment blob,"
      " rev_timestamp binary(14), rev_user_text varbinary(255));\n"
      "CREATE TABLE text (old_id int, old_text blob, old_flags tinyblob);\n"
      "INSERT INTO page VALUES (1,NULL,NULL);\n"
      "INSERT INTO revision VALUES (5,6,NULL,'c','20240101000000','');\n"
      "INSERT INTO text VALUES (8,NULL,'utf-8');\n");
  ASSERT_EQ(store->pages.size(), 1u);
  // A NULL namespace becomes 0 and a NULL title becomes the empty string.
  EXPECT_EQ(store->pages[0].namespace_id, 0);
  EXPECT_STREQ(store->pages[0].title, "");
  ASSERT_EQ(store->revisions.size(), 1u);
  EXPECT_EQ(store->revisions[0].text_id, 5u);  // a NULL text id: the revision's own
  EXPECT_EQ(user_of(store.get(), store->revisions[0]), "MediaWiki User");
  // len starts at 99, so the check below proves the call wrote 0.
  uint64_t len = 99;
  text_buffer empty = mw_store_read_text(store.get(), 8, &len);
  // A NULL old_text gives an existing text of length 0, not a missing one.
  ASSERT_TRUE(empty);
  EXPECT_EQ(len, 0u);
}

// Ids are taken only as MediaWiki writes them: cut to 32 bits, or read up
// to their first other byte, they would name another page. Namespaces are
// read as strtol reads them, within 32 bits.
TEST_F(RowMapping, IdsAreExactAndNamespacesConvertedLikeStrtolWithin32Bits) {
  // Each case puts id and ns into the INSERT as written, so quotes are stripped before conversion,
  // as "' 17'" giving 17 shows. Accepted ids include leading zeros, a leading blank and UINT32_MAX
  // itself. A namespace past either 32-bit bound is clamped: 2147483648 to INT32_MAX and
  // -99999999999 to INT32_MIN. Rejected ids are trailing letters, an empty string, 0, one past
  // UINT32_MAX, a 20-digit number and a negative one.
  const struct {
    const char *id, *ns;
    bool read;
    uint32_t want_id;
    int32_t want_ns;
  } cases[] = {
      {"00042", "0", true, 42, 0},
      {"7", "-3", true, 7, -3},
      {"' 17'", "' -1'", true, 17, -1},
      {"8", "'+5'", true, 8, 5},
      {"4294967295", "2147483647", true, UINT32_MAX, INT32_MAX},
      {"9", "2147483648", true, 9, INT32_MAX},
      {"10", "-99999999999", true, 10, INT32_MIN},
      {"12abc", "0", false, 0, 0},
      {"''", "0", false, 0, 0},
      {"0", "0", false, 0, 0},
      {"4294967296", "0", false, 0, 0},
      {"99999999999999999999", "0", false, 0, 0},
      {"-1", "0", false, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    // Both the page list and its index are emptied, so each case starts with no pages.
    store->pages.clear();
    store->page_index.clear();
    // No newline separates the two statements; the semicolon alone ends each one.
    const lexer_test::scanned r =
        scan(std::string("CREATE TABLE page (page_id int, page_namespace int, page_title blob);"
                         "INSERT INTO page VALUES (") +
             c.id + "," + c.ns + ",'T');");
    // A rejected row leaves its reason in the reading's failure. The message is also printed when
    // an accepted case stores no page.
    const std::string message = r.reading.failure.library_message();
    if (!c.read) {
      EXPECT_TRUE(store->pages.empty());
      // The store counts rows over every case: the row number grows.
      EXPECT_NE(message.find(" of table `page` has page_id "), std::string::npos) << message;
      continue;
    }
    ASSERT_EQ(store->pages.size(), 1u) << message;
    EXPECT_EQ(store->pages[0].page_id, c.want_id);
    EXPECT_EQ(store->pages[0].namespace_id, c.want_ns);
  }
}

// In the C++ source "\\0" puts a backslash and a zero into the SQL, which the scanner turns into a
// NUL byte. The title is a C string and ends at the first NUL, giving "Be", while the text keeps
// all six bytes, three of them NUL.
TEST_F(RowMapping, NulBytesStayInTextsAndEndTitles) {
  scan(
      "CREATE TABLE page (page_id int, page_namespace int, page_title blob);\n"
      "INSERT INTO page VALUES (1,0,'Be\\0fore');\n"
      "INSERT INTO text VALUES (1,'a\\0b\\0\\0c','utf-8');\n");
  ASSERT_EQ(store->pages.size(), 1u);
  EXPECT_STREQ(store->pages[0].title, "Be");
  EXPECT_EQ(text_of(1), std::string("a\0b\0\0c", 6));
}

// The prefix is learnt from `mw_actor`. The upper-case `MW_REVISION` still maps, so the prefixed
// name is matched without regard to case. `mw_text` rows are counted even though that table is
// never declared.
TEST_F(RowMapping, TablePrefixIsLearntFromTheFirstPrefixedTable) {
  // mysqldump writes mw_actor before mw_page; both then count and map.
  const std::string sql =
      "CREATE TABLE `mw_actor` (`actor_id` bigint, `actor_user` int, `actor_name` "
      "varbinary(255));\n"
      "INSERT INTO `mw_actor` VALUES (4,1,'Prefixed user');\n"
      "CREATE TABLE `mw_page` (`page_id` int, `page_namespace` int, `page_title` varbinary(255));\n"
      "INSERT INTO `mw_page` VALUES (1,0,'Prefixed');\n"
      "CREATE TABLE `mw_revision` (`rev_id` int, `rev_page` int, `rev_actor` bigint,"
      " `rev_timestamp` binary(14));\n"
      "INSERT INTO `MW_REVISION` VALUES (2,1,4,'20240101000000');\n"
      "INSERT INTO `mw_text` VALUES (2,'Text of two','utf-8');\n";
  // The learnt prefix is returned in the scan's schema.
  EXPECT_EQ(scan(sql).schema.table_prefix, "mw_");
  EXPECT_EQ(store->rows_page, 1u);
  EXPECT_EQ(store->rows_revision, 1u);
  EXPECT_EQ(store->rows_text, 1u);
  ASSERT_EQ(store->pages.size(), 1u);
  EXPECT_STREQ(store->pages[0].title, "Prefixed");
  const mw_revision_t &rev = only_revision();
  EXPECT_EQ(user_of(store.get(), rev), "Prefixed user");
  EXPECT_EQ(timestamp_of(store.get(), rev), "20240101000000");

  // A plain mw_store_t, not one from mw_store_create, scanned with mode 0. The prefix is learnt
  // there too, so the prefixed page and revision rows are counted.
  mw_store_t counted;
  scan_text(&counted, sql, 0);
  EXPECT_EQ(counted.rows_page, 1u);
  EXPECT_EQ(counted.rows_revision, 1u);
}

// "wikipage" ends in "page" but has no page_id column, so "wiki" is not taken as a prefix and its
// row is not counted as a page. The real `page` table is declared with no rows, which leaves
// rows_page at 0.
TEST_F(RowMapping, NameEndingInATableNameWithoutItsKeyColumnSetsNoPrefix) {
  const lexer_test::scanned scanned = scan(
      "CREATE TABLE `wikipage` (`wp_id` int, `wp_title` varbinary(255));\n"
      "INSERT INTO `wikipage` VALUES (1,'x');\n"
      "CREATE TABLE `page` (`page_id` int);\n");
  EXPECT_EQ(scanned.schema.table_prefix, "");
  EXPECT_EQ(store->rows_page, 0u);
  EXPECT_TRUE(store->pages.empty());
}

// Every text-bearing field arrives as a hex literal: actor name, comment, content address, title,
// timestamp, text body and flags. The address "tt:4" must be decoded for the revision to reach
// text row 4 through slot 3 and content 3.
TEST_F(RowMapping, HexBlobLiteralsAreDecodedWhereTextIsRead) {
  using lexer_test::hex_literal;
  // Eleven bytes: "Hex" (3), a NUL (1), "body " (5) and two escaped bytes (2). The explicit length
  // keeps the bytes after the NUL.
  const std::string body("Hex\0body \xC3\xA9", 11);
  scan(
      "CREATE TABLE `actor` (`actor_id` bigint, `actor_user` int, `actor_name` varbinary(255));\n"
      "INSERT INTO `actor` VALUES (1,NULL," +
      hex_literal("Hexa User") +
      ");\n"
      "CREATE TABLE `comment` (`comment_id` bigint, `comment_hash` int, `comment_text` blob);\n"
      "INSERT INTO `comment` VALUES (1,0," +
      hex_literal("Hex comment") +
      ");\n"
      "CREATE TABLE `content` (`content_id` bigint, `content_size` int, `content_sha1` "
      "varbinary(32),"
      " `content_model` int, `content_address` varbinary(255));\n"
      "INSERT INTO `content` VALUES (3,11,0x00,1," +
      hex_literal("tt:4") +
      ");\n"
      "CREATE TABLE `page` (`page_id` int, `page_namespace` int, `page_title` varbinary(255));\n"
      "INSERT INTO `page` VALUES (1,0," +
      hex_literal("Main_Page") +
      "),(2,0,'0x41'),(3,0,0x4);\n"
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
      " `rev_actor` bigint, `rev_timestamp` binary(14));\n"
      "INSERT INTO `revision` VALUES (2,1,1,1," +
      hex_literal("20240102030405") +
      ");\n"
      "CREATE TABLE `slots` (`slot_revision_id` bigint, `slot_role_id` int, `slot_content_id` "
      "bigint);\n"
      "INSERT INTO `slots` VALUES (2,1,3);\n"
      "CREATE TABLE `text` (`old_id` int, `old_text` mediumblob, `old_flags` tinyblob);\n"
      "INSERT INTO `text` VALUES (4," +
      hex_literal(body) + "," + hex_literal("utf-8") + ");\n");
  ASSERT_EQ(store->pages.size(), 3u);
  EXPECT_STREQ(store->pages[0].title, "Main_Page");
  EXPECT_STREQ(store->pages[1].title, "0x41");  // quoted: a title, not a literal
  EXPECT_STREQ(store->pages[2].title, "0x4");   // odd digits: no literal
  const mw_revision_t &rev = only_revision();
  // The timestamp column also accepts a hex literal.
  EXPECT_EQ(timestamp_of(store.get(), rev), "20240102030405");
  EXPECT_EQ(user_of(store.get(), rev), "Hexa User");
  EXPECT_EQ(comment_of(store.get(), rev), "Hex comment");
  uint64_t len = 0;
  text_buffer text = mw_store_read_revision_text(store.get(), rev, &len);
  ASSERT_TRUE(text);
  // The body compares equal with its NUL and escaped bytes intact.
  EXPECT_EQ(std::string(text.get(), len), body);
}

}  // namespace
