// What a dump's reading refuses for what the dump holds, and what it reads
// of it: several databases, ids MediaWiki never writes, one id given two
// different rows, rows given twice alike, another application's tables.
// SQL and XML alike, each case a tiny dump written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mw_reader/dump_loading.h"
#include "mw_reader/read_dump.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// The fixture of two databases, alpha and beta. Every case with an empty dump reads it. Read
// alone, alpha gives Alpha_Home and Alpha_Notes with 2 revisions, and beta gives two Beta_Start
// pages with 3 revisions.
const std::string kTwoWikis = std::string(TESSEL_TEST_FIXTURES) + "/databases/two_wikis.sql";

// The older revision layout: a revision names its user by rev_user_text and its text by
// rev_text_id, and there is no slots or content table.
constexpr char kTables[] =
    "CREATE TABLE `page` (`page_id` int, `page_namespace` int, `page_title` varbinary(255));\n"
    "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_text_id` int,\n"
    "  `rev_user_text` varbinary(255), `rev_timestamp` binary(14));\n"
    "CREATE TABLE `text` (`old_id` int, `old_text` mediumblob, `old_flags` tinyblob);\n";

// A dump of the three tables with the rows given.
std::string sql_dump(const std::string &pages, const std::string &revisions,
                     const std::string &texts) {
  // Each argument is a comma-joined list of parenthesised rows with no closing semicolon. Each
  // table gets one CREATE and one INSERT, in page, revision, text order.
  return std::string(kTables) + "INSERT INTO `page` VALUES " + pages + ";\n" +
         "INSERT INTO `revision` VALUES " + revisions + ";\n" + "INSERT INTO `text` VALUES " +
         texts + ";\n";
}

// Page 1 'One' and page 2 'Two'. Revision 10 is on page 1 with text 100, and revision 11 is on
// page 2 with text 101. The ids all agree, so a case can change one value and be refused for that
// value alone.
const std::string kPages = "(1,0,'One'),(2,0,'Two')";
const std::string kRevisions = "(10,1,100,'Ann','20240101000001'),(11,2,101,'Bo','20240101000002')";
const std::string kTexts = "(100,'one','utf-8'),(101,'two','utf-8')";

// A dump of the three tables, then a table of the newer schemas with one
// statement of rows.
std::string sql_dump_with(const std::string &create, const std::string &table,
                          const std::string &rows) {
  // create is given without its semicolon, and this adds it. That is why kSlots and the constants
  // after it end at their closing parenthesis.
  return sql_dump(kPages, kRevisions, kTexts) + create + ";\nINSERT INTO `" + table + "` VALUES " +
         rows + ";\n";
}

// slot_content_id is range-checked like the other ids: the slot_content_id 0 case is refused at
// row 1.
constexpr char kSlots[] =
    "CREATE TABLE `slots` (`slot_revision_id` bigint, `slot_role_id` smallint,"
    " `slot_content_id` bigint, `slot_origin` bigint)";
constexpr char kContent[] =
    "CREATE TABLE `content` (`content_id` bigint, `content_size` int, `content_sha1` varbinary(32),"
    " `content_model` smallint, `content_address` varbinary(255))";
constexpr char kRedirect[] =
    "CREATE TABLE `redirect` (`rd_from` int, `rd_namespace` int, `rd_title` varbinary(255),"
    " `rd_interwiki` varbinary(32), `rd_fragment` varbinary(255))";
constexpr char kActor[] =
    "CREATE TABLE `actor` (`actor_id` bigint, `actor_user` int, `actor_name` varbinary(255))";
constexpr char kComment[] =
    "CREATE TABLE `comment` (`comment_id` bigint, `comment_hash` int, `comment_text` blob)";
constexpr char kActorTemp[] =
    "CREATE TABLE `revision_actor_temp` (`revactor_rev` int, `revactor_actor` bigint)";
constexpr char kCommentTemp[] =
    "CREATE TABLE `revision_comment_temp` (`revcomment_rev` int, `revcomment_comment_id` bigint)";

// A dump whose revisions name their user and comment by id.
std::string linked_revisions(const std::string &revisions) {
  // The revision names its actor and comment by id, and the dump holds no actor or comment table.
  // Only the range of those ids can be checked, and pages and texts stay the base rows.
  return "CREATE TABLE `page` (`page_id` int, `page_namespace` int, `page_title` varbinary(255));\n"
         "CREATE TABLE `revision` (`rev_id` int, `rev_page` int, `rev_text_id` int,\n"
         "  `rev_actor` bigint, `rev_comment_id` bigint, `rev_timestamp` binary(14));\n"
         "CREATE TABLE `text` (`old_id` int, `old_text` mediumblob, `old_flags` tinyblob);\n"
         "INSERT INTO `page` VALUES " +
         kPages + ";\nINSERT INTO `revision` VALUES " + revisions +
         ";\nINSERT INTO `text` VALUES " + kTexts + ";\n";
}

// The refusal of a value that is no id MediaWiki writes, after "PATH".
std::string no_id(int row, const char *table, const std::string &column_and_value,
                  bool zero_allowed = false) {
  // Rows are counted from 1 within their table. zero_allowed lowers the range's bottom from 1 to
  // 0, as for rev_actor and rev_comment_id. For example, no_id(2, "slots", "slot_revision_id
  // 4294967296") gives ": row 2 of table `slots` has slot_revision_id 4294967296, which is no id
  // MediaWiki writes (1 to 4294967295): the dump cannot be imported as it is".
  return ": row " + std::to_string(row) + " of table `" + table + "` has " + column_and_value +
         ", which is no id MediaWiki writes (" + (zero_allowed ? "0" : "1") +
         " to 4294967295): the dump cannot be imported as it is";
}

// Ids come in as strings so that values outside any integer MediaWiki writes, such as 4294967296,
// reach the export as written. Each page has one revision by Ann at one fixed timestamp.
std::string xml_page(const std::string &page_id, const std::string &title,
                     const std::string &rev_id, const std::string &text) {
  return "<page><title>" + title + "</title><ns>0</ns><id>" + page_id + "</id><revision><id>" +
         rev_id +
         "</id><timestamp>2024-01-01T00:00:00Z</timestamp><contributor><username>Ann</username>"
         "</contributor><text>" +
         text + "</text></revision></page>\n";
}

// The export's database is named w, and pages are placed between the siteinfo and the closing
// root.
std::string xml_export(const std::string &pages) {
  return "<mediawiki version=\"0.11\"><siteinfo><dbname>w</dbname></siteinfo>\n" + pages +
         "</mediawiki>\n";
}

// One dump, the database chosen for it, and either the refusal expected or what the store should
// hold after loading.
struct loading_case {
  const char *name;
  std::string dump;  // the dump's bytes; empty: the two-wikis fixture
  // Null reads with no database chosen. Otherwise it names the database to read, as --database
  // would.
  const char *database;
  // Empty when the dump loads; else the refusal, after "PATH".
  std::string refusal;
  std::vector<std::string> titles;  // the pages read, in order
  // The number of revisions in the store after loading.
  uint64_t revisions;
  // The revisions the reading met again in a row exactly like one already read, counted in
  // dump_reading.
  uint64_t repeated_revisions;
};

// The cases are built on each call from the helpers above, and each refusal is compared after the
// dump's path.
std::vector<loading_case> cases() {
  // Both base pages as XML, so the last case can give them twice.
  const std::string two = xml_page("1", "One", "10", "one") + xml_page("2", "Two", "11", "two");
  // Duplicates are treated differently by kind. Rows repeated alike load once and are counted as
  // repeated: a database dumped twice gives 2 revisions and 2 repeats. Two different rows under
  // one id are refused. rev_text_id may be 0, but other id columns may not. NULL counts as no id.
  // A tt: content address has its text id range-checked, while an es: address is read. A page
  // table with no MediaWiki columns reads as no page or revision rows.
  return {
      {"mysqldump --databases alpha beta",
       "",
       nullptr,
       " holds 2 databases, `alpha` and `beta`: each is a wiki of its own, and one history "
       "holds one wiki (give --database NAME to read one, or dump each database alone)",
       {},
       0,
       0},
      {"--database beta reads beta's statements only",
       "",
       "beta",
       "",
       {"Beta_Start", "Beta_Start"},
       3,
       0},
      {"--database alpha, the first", "", "alpha", "", {"Alpha_Home", "Alpha_Notes"}, 2, 0},
      {"--database of none the dump holds",
       "",
       "gamma",
       " holds no database `gamma` (it names `alpha` and `beta`)",
       {},
       0,
       0},
      {"one USE of one database",
       "USE `wiki`;\n" + sql_dump(kPages, kRevisions, kTexts),
       nullptr,
       "",
       {"One", "Two"},
       2,
       0},
      {"--database naming the header's database",
       "-- Host: localhost    Database: wikidb\n" + sql_dump(kPages, kRevisions, kTexts),
       "wikidb",
       "",
       {"One", "Two"},
       2,
       0},
      {"the same database dumped twice",
       "CREATE DATABASE `w`;\nUSE `w`;\n" + sql_dump(kPages, kRevisions, kTexts) +
           "CREATE DATABASE `w`;\nUSE `w`;\n" + sql_dump(kPages, kRevisions, kTexts),
       nullptr,
       "",
       {"One", "Two"},
       2,
       2},
      {"rev_id above 2^32-1",
       sql_dump(kPages, "(4294967296,1,100,'Ann','20240101000001')", kTexts),
       nullptr,
       ": row 1 of table `revision` has rev_id 4294967296, which is no id MediaWiki writes (1 "
       "to 4294967295): the dump cannot be imported as it is",
       {},
       0,
       0},
      {"negative rev_id",
       sql_dump(kPages, kRevisions + ",(-1,1,100,'Ann','20240101000003')", kTexts),
       nullptr,
       ": row 3 of table `revision` has rev_id -1, which is no id MediaWiki writes (1 to "
       "4294967295): the dump cannot be imported as it is",
       {},
       0,
       0},
      {"rev_id 0",
       sql_dump(kPages, "(0,1,100,'Ann','20240101000001')", kTexts),
       nullptr,
       ": row 1 of table `revision` has rev_id 0, which is no id MediaWiki writes (1 to "
       "4294967295): the dump cannot be imported as it is",
       {},
       0,
       0},
      {"rev_page 0",
       sql_dump(kPages, "(10,0,100,'Ann','20240101000001')", kTexts),
       nullptr,
       ": row 1 of table `revision` has rev_page 0, which is no id MediaWiki writes (1 to "
       "4294967295): the dump cannot be imported as it is",
       {},
       0,
       0},
      {"negative rev_text_id",
       sql_dump(kPages, "(10,1,-100,'Ann','20240101000001')", kTexts),
       nullptr,
       ": row 1 of table `revision` has rev_text_id -100, which is no id MediaWiki writes (0 to "
       "4294967295): the dump cannot be imported as it is",
       {},
       0,
       0},
      {"rev_text_id 0, as 1.32 to 1.34 write it",
       sql_dump(kPages, "(10,1,0,'Ann','20240101000001')", kTexts),
       nullptr,
       "",
       {"One", "Two"},
       1,
       0},
      {"page_id 0",
       sql_dump("(0,0,'Zero')", kRevisions, kTexts),
       nullptr,
       ": row 1 of table `page` has page_id 0, which is no id MediaWiki writes (1 to "
       "4294967295): the dump cannot be imported as it is",
       {},
       0,
       0},
      {"old_id above 2^32-1",
       sql_dump(kPages, kRevisions, "(99999999999,'x','utf-8')"),
       nullptr,
       ": row 1 of table `text` has old_id 99999999999, which is no id MediaWiki writes (1 to "
       "4294967295): the dump cannot be imported as it is",
       {},
       0,
       0},
      {"slot_revision_id above 2^32-1",
       sql_dump_with(kSlots, "slots", "(10,1,100,10),(4294967296,1,101,11)"),
       nullptr,
       no_id(2, "slots", "slot_revision_id 4294967296"),
       {},
       0,
       0},
      {"slot_content_id 0",
       sql_dump_with(kSlots, "slots", "(10,1,0,10)"),
       nullptr,
       no_id(1, "slots", "slot_content_id 0"),
       {},
       0,
       0},
      {"negative content_id",
       sql_dump_with(kContent, "content", "(-7,3,'x',1,'tt:100')"),
       nullptr,
       no_id(1, "content", "content_id -7"),
       {},
       0,
       0},
      {"content_address tt:0",
       sql_dump_with(kContent, "content", "(1,3,'x',1,'tt:100'),(2,3,'x',1,'tt:0')"),
       nullptr,
       no_id(2, "content", "content_address tt:0"),
       {},
       0,
       0},
      {"content_address's text id above 2^32-1",
       sql_dump_with(kContent, "content", "(1,3,'x',1,'tt:4294967296')"),
       nullptr,
       no_id(1, "content", "content_address tt:4294967296"),
       {},
       0,
       0},
      {"content_address with a negative text id",
       sql_dump_with(kContent, "content", "(1,3,'x',1,'tt:-100')"),
       nullptr,
       no_id(1, "content", "content_address tt:-100"),
       {},
       0,
       0},
      {"an external store's content_address is read",
       sql_dump_with(kContent, "content", "(1,3,'x',1,'es:DB://cluster1/5'),(2,3,'x',1,'tt:100')"),
       nullptr,
       "",
       {"One", "Two"},
       2,
       0},
      {"rd_from above 2^32-1",
       sql_dump_with(kRedirect, "redirect", "(4294967297,0,'Two','','')"),
       nullptr,
       no_id(1, "redirect", "rd_from 4294967297"),
       {},
       0,
       0},
      {"actor_id 0",
       sql_dump_with(kActor, "actor", "(1,1,'Ann'),(0,0,'Zero')"),
       nullptr,
       no_id(2, "actor", "actor_id 0"),
       {},
       0,
       0},
      {"comment_id above 2^32-1",
       sql_dump_with(kComment, "comment", "(99999999999,0,'c')"),
       nullptr,
       no_id(1, "comment", "comment_id 99999999999"),
       {},
       0,
       0},
      {"negative revactor_actor",
       sql_dump_with(kActorTemp, "revision_actor_temp", "(10,-1)"),
       nullptr,
       no_id(1, "revision_actor_temp", "revactor_actor -1"),
       {},
       0,
       0},
      {"revactor_rev 0",
       sql_dump_with(kActorTemp, "revision_actor_temp", "(0,1)"),
       nullptr,
       no_id(1, "revision_actor_temp", "revactor_rev 0"),
       {},
       0,
       0},
      {"revcomment_comment_id NULL",
       sql_dump_with(kCommentTemp, "revision_comment_temp", "(10,NULL)"),
       nullptr,
       no_id(1, "revision_comment_temp", "revcomment_comment_id NULL"),
       {},
       0,
       0},
      {"revcomment_rev above 2^32-1",
       sql_dump_with(kCommentTemp, "revision_comment_temp", "(4294967296,1)"),
       nullptr,
       no_id(1, "revision_comment_temp", "revcomment_rev 4294967296"),
       {},
       0,
       0},
      {"negative rev_actor",
       linked_revisions("(10,1,100,1,1,'20240101000001'),(11,2,101,-1,1,'20240101000002')"),
       nullptr,
       no_id(2, "revision", "rev_actor -1", true),
       {},
       0,
       0},
      {"rev_comment_id above 2^32-1",
       linked_revisions("(10,1,100,1,4294967296,'20240101000001')"),
       nullptr,
       no_id(1, "revision", "rev_comment_id 4294967296", true),
       {},
       0,
       0},
      {"rev_actor and rev_comment_id 0, as while the temp tables are used",
       linked_revisions("(10,1,100,0,0,'20240101000001'),(11,2,101,0,0,'20240101000002')"),
       nullptr,
       "",
       {"One", "Two"},
       2,
       0},
      {"one revision id on two pages",
       sql_dump(kPages, "(10,1,100,'Ann','20240101000001'),(10,2,101,'Ann','20240101000001')",
                kTexts),
       nullptr,
       ": revision 10 is on two pages, page 1 and page 2: the dump holds two different rows of "
       "one id, and tessel cannot tell which is right",
       {},
       0,
       0},
      {"two different rows of one revision",
       sql_dump(kPages, kRevisions + ",(11,2,101,'Cy','20240101000009')", kTexts),
       nullptr,
       ": revision 11 has two different rows, 20240101000002 by Bo and 20240101000009 by Cy: the "
       "dump holds two different rows of one id, and tessel cannot tell which is right",
       {},
       0,
       0},
      {"two different rows of one page",
       sql_dump(kPages + ",(2,0,'Deux')", kRevisions, kTexts),
       nullptr,
       ": page 2 is both namespace 0 'Two' and namespace 0 'Deux': the dump holds two different "
       "rows of one id, and tessel cannot tell which is right",
       {},
       0,
       0},
      {"two different rows of one text",
       sql_dump(kPages, kRevisions, kTexts + ",(101,'deux','utf-8')"),
       nullptr,
       ": text 101 has two different rows: the dump holds two different rows of one id, and "
       "tessel cannot tell which is right",
       {},
       0,
       0},
      {"a page table of another application",
       "CREATE TABLE `page` (`id` int, `url` varchar(255));\n"
       "INSERT INTO `page` VALUES (1,'https://example.org/'),(2,'https://example.org/a');\n",
       nullptr,
       " holds no MediaWiki page or revision rows",
       {},
       0,
       0},
      {"XML revision id 2^32",
       xml_export(xml_page("1", "One", "4294967296", "one")),
       nullptr,
       ": <revision><id> 4294967296 of the page 'One' is no id MediaWiki writes (1 to "
       "4294967295): the export cannot be imported as it is",
       {},
       0,
       0},
      {"XML page id 0",
       xml_export(xml_page("0", "One", "10", "one")),
       nullptr,
       ": <page><id> 0 of the page 'One' is no id MediaWiki writes (1 to 4294967295): the export "
       "cannot be imported as it is",
       {},
       0,
       0},
      {"XML revision id on two pages",
       xml_export(xml_page("1", "One", "10", "one") + xml_page("2", "Two", "10", "two")),
       nullptr,
       ": revision 10 is on two pages, page 1 and page 2: the dump holds two different rows of "
       "one id, and tessel cannot tell which is right",
       {},
       0,
       0},
      {"XML pages given twice alike", xml_export(two + two), nullptr, "", {"One", "Two"}, 2, 2},
  };
}

TEST(DumpLoading, EachCaseIsReadOrRefusedAsItShouldBe) {
  for (const loading_case &c : cases()) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so no dump file or store work from an earlier case is seen.
    TempDir dir;
    std::string path = kTwoWikis;
    // An empty dump means the two-wikis fixture is read in place. Otherwise the case's bytes are
    // written to a file, and its path is what each refusal must begin with.
    if (!c.dump.empty()) {
      path = dir / "dump";
      testing_support::write_file(path, c.dump);
    }
    unique_store store(mw_store_create((dir / "work").c_str()));
    dump_input input;
    // input.path points into path's buffer, which stays alive until the end of this loop pass,
    // after load_dump returns.
    input.path = path.c_str();
    input.database = c.database;
    mw_failure failure;
    dump_reading reading;
    // On refusal, load_dump fills failure. On loading, it fills reading's counts.
    const load_outcome outcome = load_dump(input, store.get(), &failure, &reading);
    // A refused case checks only the outcome and the message, then moves on without looking at the
    // store.
    if (!c.refusal.empty()) {
      EXPECT_EQ(outcome, load_outcome::refused);
      EXPECT_EQ(failure.library_message(), path + c.refusal);
      continue;
    }
    // An ASSERT that fails returns from the whole test, so a case that should load but does not
    // also stops the cases after it.
    ASSERT_EQ(outcome, load_outcome::loaded) << failure.library_message();
    std::vector<std::string> titles;
    // Titles are kept in the store's order, and a title given twice stays twice, as the beta
    // case's pair of Beta_Start shows.
    for (const mw_page_t &page : store->pages) titles.emplace_back(page.title);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(store->revisions.size(), c.revisions);
    EXPECT_EQ(reading.repeated_revisions, c.repeated_revisions);
    // The wiki's name is taken from the chosen database. With none chosen, it is not checked here.
    if (c.database != nullptr) {
      EXPECT_STREQ(store->wiki_name, c.database);
    }
  }
}

// The chosen database's texts are the ones read: beta's revision 1 has
// beta's text, not alpha's of the same id.
TEST(DumpLoading, AChosenDatabaseKeepsItsOwnTextsUnderSharedIds) {
  TempDir dir;
  unique_store store(mw_store_create((dir / "work").c_str()));
  dump_input input;
  input.path = kTwoWikis.c_str();
  input.database = "beta";
  mw_failure failure;
  // Called with no dump_reading, since only the loaded store matters here.
  ASSERT_EQ(load_dump(input, store.get(), &failure), load_outcome::loaded)
      << failure.library_message();
  ASSERT_FALSE(store->revisions.empty());
  uint64_t len = 0;
  // The revision's text comes back with its length in len. Its bool test must pass before its
  // bytes are read.
  const text_buffer text = mw_store_read_revision_text(store.get(), store->revisions[0], &len);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text.get(), len), "Beta start");
}

}  // namespace
