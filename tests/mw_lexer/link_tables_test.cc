// Dumps from MediaWiki 1.31 on keep users, comments and text addresses in
// tables of their own: actor, comment, content and, while the migrations
// ran, revision_actor_temp and revision_comment_temp.
#include <gtest/gtest.h>

#include <string>

#include "lexer_test_util.h"
#include "mw_store/store.h"
#include "support/revision_fields.h"
#include "support/test_support.h"

namespace {

using lexer_test::scan_text;

// Actor id 1 appears twice, and the tests that resolve actor 1 expect "Alice", so a later row with
// the same id is ignored. Actor 2 has a NULL actor_user and still resolves to its name. Comment 6
// holds an empty text, which reads the same as the "" a missing comment gives.
const char kActorAndComment[] =
    "CREATE TABLE `actor` (`actor_id` bigint, `actor_user` int, `actor_name` varbinary(255));\n"
    "INSERT INTO `actor` VALUES (1,1,'Alice'),(2,NULL,'192.0.2.7'),(1,1,'Not the first');\n"
    "CREATE TABLE `comment` (`comment_id` bigint, `comment_hash` int, `comment_text` blob,"
    " `comment_data` blob);\n"
    "INSERT INTO `comment` VALUES (5,0,'Created page',NULL),(6,0,'',NULL);\n";

// The slots send revision 10 to content 20 and revision 11 to content 21, whose addresses "tt:30"
// and "tt:31" name text rows 30 and 31. Text rows 10 and 20 are decoys: a lookup by revision id or
// by content id instead of by the address would return a "wrong:" body, so a "Right" result proves
// the address was followed.
const char kTextsThroughContent[] =
    "CREATE TABLE `slots` (`slot_revision_id` bigint, `slot_role_id` int, `slot_content_id` bigint,"
    " `slot_origin` bigint);\n"
    "INSERT INTO `slots` VALUES (10,1,20,10),(11,1,21,11);\n"
    "CREATE TABLE `content` (`content_id` bigint, `content_size` int, `content_sha1` varbinary(32),"
    " `content_model` int, `content_address` varbinary(255));\n"
    "INSERT INTO `content` VALUES (20,5,'a',1,'tt:30'),(21,5,'b',1,'tt:31');\n"
    "CREATE TABLE `text` (`old_id` int, `old_text` mediumblob, `old_flags` tinyblob);\n"
    "INSERT INTO `text` VALUES (10,'wrong: text of the revision id','utf-8'),"
    "(20,'wrong: text of the content id','utf-8'),(30,'Right ten','utf-8'),"
    "(31,'Right eleven','utf-8');\n";

struct resolved {
  uint32_t rev_id;
  const char *user, *comment, *text;
};

class LinkTables : public ::testing::Test {
 protected:
  // Each test feeds one SQL string through the scanner with mode 1, the import mode the
  // row-mapping tests use, so rows become store records.
  void import(const std::string &sql) { scan_text(store.get(), sql, 1); }

  // Finds the revision by a linear scan of store->revisions, where a later duplicate id would win,
  // and checks all three links. A failed ASSERT_NE returns only from this helper, so the caller's
  // later expect calls still run.
  void expect(const resolved &want) {
    // Each test calls expect several times, so a failure carries the revision id that went wrong.
    SCOPED_TRACE(want.rev_id);
    const mw_revision_t *rev = nullptr;
    for (const auto &r : store->revisions)
      if (r.rev_id == want.rev_id) rev = &r;
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(user_of(store.get(), *rev), want.user);
    EXPECT_EQ(comment_of(store.get(), *rev), want.comment);
    uint64_t len = 0;
    // The store follows the revision's own link, either a text id or a slot through its content
    // row, and reports the length separately. The string is built from len so bytes after a NUL
    // are kept.
    text_buffer text = mw_store_read_revision_text(store.get(), *rev, &len);
    EXPECT_EQ(text ? std::string(text.get(), len) : "<none>", want.text);
  }

  // Declared before store, so the directory exists when mw_store_create runs and, since members
  // are destroyed in reverse order, outlives the store.
  testing_support::TempDir dir;
  unique_store store{mw_store_create(dir.path().c_str())};
};

// Revision 11's actor temp row carries the timestamp 'x' and its links still resolve, so the temp
// table's timestamp plays no part in linking.
TEST_F(LinkTables, LinksThroughTheTempTablesWhereTheRevisionHoldsZero) {
  // 1.35: rev_actor and rev_comment_id are 0; the temp tables come after
  // the revisions, as mysqldump orders them.
  import(
      std::string(kActorAndComment) +
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
      " `rev_actor` bigint, `rev_timestamp` binary(14), `rev_minor_edit` tinyint);\n"
      "INSERT INTO `revision` VALUES (10,1,0,0,'20210620084539',0),(11,1,0,0,'20210621000000',1);\n"
      "CREATE TABLE `revision_actor_temp` (`revactor_rev` int, `revactor_actor` bigint,"
      " `revactor_timestamp` binary(14), `revactor_page` int);\n"
      "INSERT INTO `revision_actor_temp` VALUES (10,1,'20210620084539',1),(11,2,'x',1);\n"
      "CREATE TABLE `revision_comment_temp` (`revcomment_rev` int, `revcomment_comment_id` "
      "bigint);\n"
      "INSERT INTO `revision_comment_temp` VALUES (10,5),(11,6);\n" +
      kTextsThroughContent);
  // Both ids in the revision row are 0, so actor 1 and comment 5 come from the temp tables, even
  // though those tables are read after the revisions.
  expect({10, "Alice", "Created page", "Right ten"});
  // Comment 6 is found but empty, giving the same "" as an unresolved comment.
  expect({11, "192.0.2.7", "", "Right eleven"});
}

// Revision 11 holds comment id 5 in its row while the temp table links it to 6. The expected
// "Created page" shows that a nonzero id in the row wins, and the temp table only fills a 0.
TEST_F(LinkTables, LinksInTheRevisionRowAndMixedWithATempTable) {
  // 1.39: rev_actor in the revision row, the comment still through its
  // temp table; 1.41: both in the row.
  import(std::string(kActorAndComment) +
         "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
         " `rev_actor` bigint, `rev_timestamp` binary(14));\n"
         "INSERT INTO `revision` VALUES (10,1,0,2,'20230206162947'),(11,1,5,1,'20240101000000');\n"
         "CREATE TABLE `revision_comment_temp` (`revcomment_rev` int, `revcomment_comment_id` "
         "bigint);\n"
         "INSERT INTO `revision_comment_temp` VALUES (10,5),(11,6);\n" +
         kTextsThroughContent);
  // Actor 2 comes straight from rev_actor; comment 5 comes from the temp table because
  // rev_comment_id is 0.
  expect({10, "192.0.2.7", "Created page", "Right ten"});
  expect({11, "Alice", "Created page", "Right eleven"});
}

// Revision 10's own texts are kept although its actor 1 and comment 5 would give "Alice" and
// "Created page". Revision 11 has rev_user 0 and empty texts, so actor 2 and comment 5 supply
// them. rev_text_id 30 and 31 reach the same text rows the slots' content addresses name.
TEST_F(LinkTables, TheRowsOwnUserAndCommentWin) {
  // 1.31 kept both: the row's own texts stand, empty ones are filled.
  import(std::string(kActorAndComment) +
         "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_text_id` int,"
         " `rev_comment` blob, `rev_user` int, `rev_user_text` varbinary(255),"
         " `rev_timestamp` binary(14), `rev_comment_id` bigint, `rev_actor` bigint);\n"
         "INSERT INTO `revision` VALUES (10,1,30,'Own comment',1,'Own user','20180101000000',5,1),"
         "(11,1,31,'',0,'','20180101000001',5,2);\n" +
         kTextsThroughContent);
  expect({10, "Own user", "Own comment", "Right ten"});
  expect({11, "192.0.2.7", "Created page", "Right eleven"});
}

TEST_F(LinkTables, ActorAndCommentRowsAfterTheRevisionsAreFollowedToo) {
  // Tables in another order than mysqldump's: the links wait for the end
  // of the reading, and the first row of an id still wins.
  import(
      std::string(
          "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
          " `rev_actor` bigint, `rev_timestamp` binary(14));\n"
          "INSERT INTO `revision` VALUES (10,1,5,1,'20240101000000'),(11,1,6,2,'20240101000001'),"
          "(12,1,7,3,'20240101000002');\n") +
      kActorAndComment + kTextsThroughContent);
  expect({10, "Alice", "Created page", "Right ten"});
  expect({11, "192.0.2.7", "", "Right eleven"});
  expect({12, "MediaWiki User", "", "<none>"});
  // Only revision 12's two links are counted as unresolved. Revision 11's comment 6 resolves to an
  // empty text and is not counted.
  EXPECT_EQ(store->unresolved_users, 1u);
  EXPECT_EQ(store->unresolved_comments, 1u);
}

// Revision 10 names actor 98 and comment 99, which no table holds, and revision 11 holds 0 with no
// temp tables to consult. Both end with the default user and an empty comment, while their texts
// still come through the slots.
TEST_F(LinkTables, UnresolvedLinksKeepTheDefaults) {
  import(
      std::string(kActorAndComment) +
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
      " `rev_actor` bigint, `rev_timestamp` binary(14));\n"
      "INSERT INTO `revision` VALUES (10,1,99,98,'20240101000000'),(11,1,0,0,'20240101000001');\n" +
      kTextsThroughContent);
  expect({10, "MediaWiki User", "", "Right ten"});
  expect({11, "MediaWiki User", "", "Right eleven"});
}

// None of the failing addresses falls back to a lookup by revision id or content id. Text rows 10,
// 20 and 21 exist for exactly those lookups and are never returned. The text rows are read even
// though the text table is never declared.
TEST_F(LinkTables, ContentAddressDecidesWhichTextASlotHolds) {
  import(
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
      " `rev_actor` bigint, `rev_timestamp` binary(14));\n"
      "INSERT INTO `revision` VALUES (10,1,0,0,'1'),(11,1,0,0,'2'),(12,1,0,0,'3'),(13,1,0,0,'4');\n"
      "CREATE TABLE `slots` (`slot_revision_id` bigint, `slot_role_id` int, `slot_content_id` "
      "bigint);\n"
      "INSERT INTO `slots` VALUES (10,1,20),(11,1,21),(12,1,22);\n"
      "CREATE TABLE `content` (`content_id` bigint, `content_size` int, `content_sha1` "
      "varbinary(32),"
      " `content_model` int, `content_address` varbinary(255));\n"
      "INSERT INTO `content` VALUES (20,1,'',1,'es:DB://cluster1/5'),(21,1,'',1,'tt:'),"
      "(22,1,'',1,'tt:4294967296');\n"
      "INSERT INTO `text` VALUES (10,'by revision id','utf-8'),(20,'by content id','utf-8'),"
      "(21,'by content id','utf-8');\n");
  // External storage, a malformed address, an id past 32 bits, no slot.
  for (uint32_t id : {10u, 11u, 12u, 13u}) expect({id, "MediaWiki User", "", "<none>"});
  // Only the text in an external store is one the dump cannot give.
  EXPECT_EQ(store->undecoded_texts, 1u);
}

// Revision 10's rev_text_id of 0 names no text row, so its text comes from slot 10 through content
// 20 to text 30. Revision 11's nonzero 31 is used as given.
TEST_F(LinkTables, TextIdZeroIsReachedThroughTheSlot) {
  // 1.32 to 1.34 keep rev_text_id but write 0 into it.
  import(std::string("CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_text_id` int,"
                     " `rev_comment_id` bigint, `rev_actor` bigint, `rev_timestamp` binary(14));\n"
                     "INSERT INTO `revision` VALUES (10,1,0,0,0,'1'),(11,1,31,0,0,'2');\n") +
         kTextsThroughContent);
  // Unlike a NULL text id, which row_mapping_test shows falling back to the revision's own id, a 0
  // does not read text row 10 ("wrong: ...").
  expect({10, "MediaWiki User", "", "Right ten"});
  expect({11, "MediaWiki User", "", "Right eleven"});
}

// No content table is declared and no content rows exist, so slot 10's content id 20 is taken
// directly as the text id. Text row 10, reachable by revision id, is not used.
TEST_F(LinkTables, WithoutAContentTableTheContentIdIsTheTextId) {
  import(
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
      " `rev_actor` bigint, `rev_timestamp` binary(14));\n"
      "INSERT INTO `revision` VALUES (10,1,0,0,'1');\n"
      "INSERT INTO `slots` VALUES (10,1,20,10);\n"
      "INSERT INTO `text` VALUES (10,'by revision id','utf-8'),(20,'by content id','utf-8');\n");
  expect({10, "MediaWiki User", "", "by content id"});
}

// Once a content table is declared, a content id with no row there gives no text, rather than
// being read as a text id as in the previous test.
TEST_F(LinkTables, DeclaredContentTableWithoutTheRowFindsNoText) {
  import(
      "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint,"
      " `rev_actor` bigint, `rev_timestamp` binary(14));\n"
      "INSERT INTO `revision` VALUES (10,1,0,0,'1');\n"
      "CREATE TABLE `content` (`content_id` bigint, `content_size` int, `content_sha1` "
      "varbinary(32),"
      " `content_model` int, `content_address` varbinary(255));\n"
      "INSERT INTO `slots` VALUES (10,1,20,10);\n"
      "INSERT INTO `text` VALUES (20,'by content id','utf-8');\n");
  expect({10, "MediaWiki User", "", "<none>"});
}

}  // namespace
