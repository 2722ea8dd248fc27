// The statement scanner: comments and their metadata, statements it skips,
// the generation inference, and mw_lexer_parse on real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "mw_lexer/lexer.h"
#include "mw_lexer/reader.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using lexer_test::scan_text;
using testing_support::TempDir;
using testing_support::write_file;

// Expected store fields after one comment line; an empty string means the field stays empty.
struct hint_case {
  const char *name;
  std::string comment;  // the text after the two dashes
  std::string dump_timestamp;
  std::string generator;
  std::string mediawiki_version;
};

TEST(CommentHints, TableOfCases) {
  // Each phrase takes the rest of the line after it. Blanks and tabs around the value are cut,
  // blanks inside it are kept, and a carriage return is dropped. A server version gets the prefix
  // "MySQL " unless it names MariaDB, and the last case shows that one phrase does not end
  // another's text.
  const hint_case cases[] = {
      {"completion time, CR LF", " Dump completed on 2020-01-01 12:00:00\r", "2020-01-01 12:00:00",
       "", ""},
      {"completion time, no blank", "Dump completed on2020-01-01", "2020-01-01", "", ""},
      {"completion time, two blanks", " Dump completed on  2015-11-22  7:02:45",
       "2015-11-22  7:02:45", "", ""},
      {"server version, blank", " Server version 5.7.33", "", "MySQL 5.7.33", ""},
      {"server version after a tab, MariaDB named", " Server version\t10.5.10-MariaDB\r", "",
       "MariaDB 10.5.10-MariaDB", ""},
      {"MariaDB with its packaging suffix", " Server version\t10.11.19-MariaDB-0+deb12u1", "",
       "MariaDB 10.11.19-MariaDB-0+deb12u1", ""},
      {"server version, blanks around it", " Server version \t 8.0 \t", "", "MySQL 8.0", ""},
      {"MediaWiki from the word on, trailing blanks cut", " Host: db    Database: MediaWiki_db  \r",
       "", "", "MediaWiki_db"},
      {"mediawiki in small letters is nothing", " Database: mediawiki", "", "", ""},
      {"phrases are case-sensitive", " dump completed on 2020 server version 5", "", "", ""},
      {"one line, several phrases", " MediaWiki 1.35 Server version 8 Dump completed on x", "x",
       "MySQL 8 Dump completed on x", "MediaWiki 1.35 Server version 8 Dump completed on x"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh store, so no field carries over from the case before.
    unique_store store(mw_store_create(nullptr));
    // Takes the comment's text after the two dashes, without the dashes.
    check_comment_hints(store.get(), c.comment.c_str());
    EXPECT_EQ(std::string(store->dump_timestamp), c.dump_timestamp);
    EXPECT_EQ(std::string(store->generator), c.generator);
    EXPECT_EQ(std::string(store->mediawiki_version), c.mediawiki_version);
  }
}

// The database a dump holds names the wiki, so that a dump of another
// wiki is told apart.
TEST(CommentHints, TheDatabaseNameIsTheFirstOneNamed) {
  struct name_case {
    const char *name;
    std::vector<std::string> comments;
    const char *wiki_name;
  };
  // A header "Database: " with nothing after it names no database. The first "Current Database:"
  // therefore sets the wiki name, and the second does not replace it. Backquotes and a trailing
  // carriage return are left out of the name.
  const name_case cases[] = {
      {"header", {" Host: localhost    Database: wikidb\r"}, "wikidb"},
      {"--databases: quoted", {" Current Database: `wiki_b`"}, "wiki_b"},
      {"--all-databases header names none",
       {" Host: localhost    Database: ", " Current Database: `first`",
        " Current Database: `second`"},
       "first"},
      {"no header", {" Server version 8.0"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unique_store store(mw_store_create(nullptr));
    // Comments are fed in order into one store, as the scanner would meet them.
    for (const std::string &comment : c.comments) check_comment_hints(store.get(), comment.c_str());
    EXPECT_EQ(std::string(store->wiki_name), c.wiki_name);
  }
}

TEST(CommentHints, LongTextsAreCutToTheirFields) {
  unique_store store(mw_store_create(nullptr));
  // Three hundred nines overflow both fields. The generator keeps 127 bytes, of which "MySQL "
  // takes 6, so 121 nines remain. The MediaWiki version keeps the first 63 bytes of its text,
  // which begins with the word itself.
  const std::string version(300, '9');
  check_comment_hints(store.get(), (" Server version " + version).c_str());
  EXPECT_EQ(std::string(store->generator), "MySQL " + version.substr(0, 127 - 6));
  check_comment_hints(store.get(), (" MediaWiki " + version).c_str());
  EXPECT_EQ(std::string(store->mediawiki_version), ("MediaWiki " + version).substr(0, 63));
  // Passes as long as the call with a null store returns.
  check_comment_hints(nullptr, "Server version 1");  // no store: nothing happens
}

TEST(Scanner, OnlyDashCommentsFillMetadataAndTheLaterLineWins) {
  unique_store store(mw_store_create(nullptr));
  scan_text(store.get(),
            "-- Dump completed on 2020-01-01 00:00:00\n"
            "# Server version 1.0\n"
            "/* MediaWiki 1.99, Server version 2.0 */\n"
            "--Dump completed on 2021-02-02 00:00:00\n",
            0);
  EXPECT_STREQ(store->dump_timestamp, "2021-02-02 00:00:00");
  EXPECT_STREQ(store->generator, "");
  EXPECT_STREQ(store->mediawiki_version, "unknown");
}

TEST(Scanner, LongCommentReachesHintsCutAndScanningResumesAfterIt) {
  unique_store store(mw_store_create(nullptr));
  // "MediaWiki" starts at byte 505 of the comment's text, so the cut at 511
  // bytes leaves only "MediaW" of it.
  std::string comment = "--" + std::string(505, 'x') + "MediaWiki 1.40" + std::string(80, 'y');
  // After the cut, the scanner still skips to the comment's newline, so the INSERT after it is
  // counted once.
  scan_text(store.get(), comment + "\nINSERT INTO page VALUES (1);\n", 0);
  // Only part of the word reached the hints, so no version is recorded.
  EXPECT_STREQ(store->mediawiki_version, "unknown");
  EXPECT_EQ(store->rows_page, 1u);
}

// Each case places text the scanner passes over before a single page INSERT. A count of exactly
// one shows the skipped text neither swallowed nor duplicated that INSERT. Semicolons inside
// quotes, as in the SET and CREATE VIEW cases, do not end a statement.
TEST(Scanner, SkippedStatementsDoNotHideTheNextOne) {
  const struct {
    const char *name;
    std::string sql;
  } cases[] = {
      {"conditional comment and a lone semicolon",
       "/*!40101 SET NAMES utf8mb4 */;\nINSERT INTO page VALUES (1);"},
      {"SET with a quoted semicolon", "SET @x = 'a;b';\nINSERT INTO page VALUES (1);"},
      {"byte-order mark", "\xEF\xBB\xBFINSERT INTO page VALUES (1);"},
      {"DROP TABLE and LOCK TABLES",
       "DROP TABLE IF EXISTS `page`;\nLOCK TABLES `page` WRITE;\nINSERT INTO page VALUES (1);\n"
       "UNLOCK TABLES;"},
      {"a single dash and a slash", "- / INSERT INTO page VALUES (1);"},
      {"an empty quoted name", "``;INSERT INTO page VALUES (1);"},
      {"CREATE VIEW", "CREATE VIEW v AS SELECT 'a;b';\nINSERT INTO page VALUES (1);"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unique_store store(mw_store_create(nullptr));
    scan_text(store.get(), c.sql, 0);
    EXPECT_EQ(store->rows_page, 1u);
  }
}

// Without a comment naming it, the version is inferred from what the dump holds. Revision rows
// alone give the older range. Slot rows, or a revision table declaring rev_comment_id, prefixed or
// not and even with no rows, give the newer one. A comment naming a version wins over slot rows in
// the same dump.
TEST(Scanner, GenerationIsInferredWhenNoCommentNamesIt) {
  const struct {
    const char *name;
    std::string sql;
    const char *version;
  } cases[] = {
      {"nothing", "", "unknown"},
      {"revision rows only", "INSERT INTO revision VALUES (1,1,1);", "MediaWiki 1.19-1.30"},
      {"slots rows", "INSERT INTO revision VALUES (1,1,1);INSERT INTO slots VALUES (1,1,1,1);",
       "MediaWiki 1.31+"},
      {"rev_comment_id declared, no rows",
       "CREATE TABLE `revision` (`rev_id` int, `rev_comment_id` bigint);", "MediaWiki 1.31+"},
      {"prefixed revision declaring rev_comment_id",
       "CREATE TABLE `mw_revision` (`rev_id` int, `rev_page` int, `rev_comment_id` bigint);"
       "INSERT INTO `mw_revision` VALUES (1,1,5);",
       "MediaWiki 1.31+"},
      {"a comment names it", "-- MediaWiki 1.35.0\nINSERT INTO slots VALUES (1,1,1,1);",
       "MediaWiki 1.35.0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unique_store store(mw_store_create(nullptr));
    scan_text(store.get(), c.sql, 0);
    EXPECT_STREQ(store->mediawiki_version, c.version);
  }
}

TEST(LexerParse, EmptyFileScansToNothing) {
  TempDir dir;
  write_file(dir / "empty.sql", "");
  unique_store store(mw_store_create(nullptr));
  // err starts empty, so the test can see that scanning an empty file writes nothing into it.
  char err[128] = "";
  ASSERT_EQ(mw_lexer_parse((dir / "empty.sql").c_str(), store.get(), 0, err, sizeof err), 0);
  EXPECT_STREQ(err, "");
  EXPECT_EQ(store->file_size, 0u);
  EXPECT_EQ(store->rows_page + store->rows_revision + store->rows_text + store->rows_slots +
                store->rows_categorylinks,
            0u);
  EXPECT_STREQ(store->mediawiki_version, "unknown");
}

// The loop appends INSERT lines, counting each, until the text passes three stream blocks, so the
// file is read in several blocks. The hook's context is the address of last, and a captureless
// lambda serves as the callback. Its final value equals the file size, so it receives a byte
// count, not a block count.
TEST(LexerParse, RecordsTheFileSizeAndReportsProgress) {
  TempDir dir;
  std::string sql = "-- Dump completed on 2024-03-01 12:00:00\n";
  uint64_t statements = 0;
  for (; sql.size() < 3 * kStreamBlock; ++statements) sql += "INSERT INTO page VALUES (1,0,'A');\n";
  write_file(dir / "d.sql", sql);
  unique_store store(mw_store_create(nullptr));
  uint64_t last = 0;
  mw_lexer_hooks hooks;
  hooks.on_block = [](void *ctx, uint64_t n) { *static_cast<uint64_t *>(ctx) = n; };
  hooks.context = &last;
  ASSERT_EQ(mw_lexer_parse((dir / "d.sql").c_str(), store.get(), 0, nullptr, 0, &hooks), 0);
  EXPECT_EQ(store->file_size, sql.size());
  EXPECT_EQ(last, sql.size());
  EXPECT_EQ(store->rows_page, statements);
}

// A file cut inside an unclosed comment, string or value list still returns 0 with no message. The
// complete INSERT before it is counted, while the unfinished one need not be.
TEST(LexerParse, FileEndingInsideACommentOrLiteralEndsQuietly) {
  for (const char *tail :
       {"/* never closed", "SET @a = 'never closed", "INSERT INTO page VALUES (1,'x"}) {
    SCOPED_TRACE(tail);
    TempDir dir;
    write_file(dir / "d.sql", std::string("INSERT INTO page VALUES (1);\n") + tail);
    unique_store store(mw_store_create(nullptr));
    char err[128] = "";
    EXPECT_EQ(mw_lexer_parse((dir / "d.sql").c_str(), store.get(), 0, err, sizeof err), 0);
    EXPECT_STREQ(err, "");
    EXPECT_GE(store->rows_page, 1u);
  }
}

// A missing file, a directory and an empty path each return -1 with the open message, followed by
// the path as given.
TEST(LexerParse, PathsThatCannotBeReadAreReported) {
  TempDir dir;
  const std::string missing = dir / "missing.sql";
  const struct {
    std::string path;
    int result;
    std::string message;
  } cases[] = {
      {missing, -1, "Failed to open SQL file: " + missing},
      {dir.path(), -1, "Failed to open SQL file: " + dir.path()},
      {"", -1, "Failed to open SQL file: "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    unique_store store(mw_store_create(nullptr));
    char err[256] = "";
    EXPECT_EQ(mw_lexer_parse(c.path.c_str(), store.get(), 0, err, sizeof err), c.result);
    EXPECT_EQ(std::string(err), c.message);
  }
}

TEST(LexerParse, ReadErrorIsReportedNotTakenForTheEnd) {
  // /proc/self/mem opens but refuses a read at offset 0.
  unique_store store(mw_store_create(nullptr));
  char err[256] = "";
  ASSERT_EQ(mw_lexer_parse("/proc/self/mem", store.get(), 0, err, sizeof err), -1);
  // rfind from position 0 checks only the start of the message, since the reason in parentheses
  // comes from the system.
  EXPECT_EQ(std::string(err).rfind("Failed to read SQL file: /proc/self/mem (", 0), 0u) << err;
}

// A null path gives "Invalid arguments". A null store also returns -1, and its message is not
// checked.
TEST(LexerParse, NullArgumentsAndMessageBufferConvention) {
  unique_store store(mw_store_create(nullptr));
  char err[64] = "";
  EXPECT_EQ(mw_lexer_parse(nullptr, store.get(), 0, err, sizeof err), -1);
  EXPECT_STREQ(err, "Invalid arguments");
  EXPECT_EQ(mw_lexer_parse("/x", nullptr, 0, err, sizeof err), -1);
  // A size of 0 or a null buffer writes nothing; a small one cuts.
  char kept[8] = "keep";
  EXPECT_EQ(mw_lexer_parse("/nonexistent/x.sql", store.get(), 0, kept, 0), -1);
  // A size of 0 leaves "keep" untouched.
  EXPECT_STREQ(kept, "keep");
  EXPECT_EQ(mw_lexer_parse("/nonexistent/x.sql", store.get(), 0, nullptr, 100), -1);
  EXPECT_EQ(mw_lexer_parse("/nonexistent/x.sql", store.get(), 0, kept, sizeof kept), -1);
  // The 8-byte buffer holds 7 characters and the terminating NUL, so the message is cut to "Failed
  // ".
  EXPECT_STREQ(kept, "Failed ");
}

}  // namespace
