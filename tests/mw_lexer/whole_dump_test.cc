// Whole dump files read in import mode: a database dump declaring many
// tables, and the real dumps beside the project checked against their
// truth files.
#include <gtest/gtest.h>
#include <yyjson.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mw_lexer/lexer.h"
#include "mw_lexer/sql_schema.h"
#include "mw_store/store.h"
#include "support/revision_fields.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

std::string text_of(const mw_store_t *store, const mw_revision_t &rev) {
  uint64_t len = 0;
  text_buffer b = mw_store_read_revision_text(store, rev, &len);
  return b ? std::string(b.get(), len) : "<none>";
}

TEST(WholeDump, SixtyTablesBeforeTheWikiTablesAreAllRegisteredAndMapByName) {
  const std::string path = std::string(TESSEL_TEST_FIXTURES) + "/sixty_tables.sql";
  TempDir dir;
  unique_store store(mw_store_create(dir.path().c_str()));
  char err[256] = "";
  sql_schema tables;
  // Passing &tables makes the parse also fill in the declared tables and columns, and err receives
  // the message if the parse fails.
  ASSERT_EQ(mw_lexer_parse(path.c_str(), store.get(), 1, err, sizeof err, nullptr, &tables), 0)
      << err;

  // The table count and column positions are those declared in the fixture, and each lookup shows
  // the table is found by name among all the others.
  EXPECT_EQ(tables.tables.size(), 67u);
  EXPECT_EQ(sql_schema_find_column(&tables, "ores_classification", "oresc_value"), 2);
  EXPECT_EQ(sql_schema_find_column(&tables, "page", "page_latest"), 8);
  EXPECT_EQ(sql_schema_find_column(&tables, "revision", "rev_timestamp"), 7);
  EXPECT_EQ(sql_schema_find_column(&tables, "slots", "slot_content_id"), 2);
  EXPECT_EQ(sql_schema_find_column(&tables, "text", "old_flags"), 2);
  EXPECT_EQ(sql_schema_find_column(&tables, "content", "content_address"), 4);

  EXPECT_STREQ(store->generator, "MySQL 8.0.36");
  EXPECT_STREQ(store->mediawiki_version, "MediaWiki 1.31+");
  EXPECT_EQ(store->rows_text, 7u);

  // store->revisions keeps the order rows were read in, so revisions are reached through the index
  // list from mw_store_revision_order.
  const std::vector<uint32_t> order = mw_store_revision_order(*store);
  ASSERT_EQ(store->revisions.size(), 2u);
  const mw_revision_t &first = store->revisions[order[0]];
  EXPECT_EQ(first.rev_id, 2u);
  EXPECT_EQ(timestamp_of(store.get(), first), "20240101000002");
  EXPECT_EQ(user_of(store.get(), first), "Alice");
  EXPECT_EQ(comment_of(store.get(), first), "First edit");
  EXPECT_EQ(text_of(store.get(), first), "First");
  const mw_revision_t &second = store->revisions[order[1]];
  EXPECT_EQ(second.rev_id, 3u);
  EXPECT_EQ(timestamp_of(store.get(), second), "20240102000003");
  EXPECT_EQ(user_of(store.get(), second), "192.0.2.7");
  // A comma inside the quoted comment must not split the row.
  EXPECT_EQ(comment_of(store.get(), second), "Second edit, with a comma");
  EXPECT_EQ(text_of(store.get(), second), "Second");

  const mw_page_t *page = mw_store_get_page(store.get(), 1);
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->title, "Sixty_Tables");
}

// The fixture's truth file, parsed.
struct yyjson_doc_owner {
  explicit yyjson_doc_owner(const std::string &path)
      : doc(yyjson_read_file(path.c_str(), 0, nullptr, nullptr)) {}
  ~yyjson_doc_owner() { yyjson_doc_free(doc); }
  yyjson_doc *doc;
};

// "<missing>" stands for a key that is absent or not a string, so the comparison fails visibly.
std::string str_of(yyjson_val *obj, const char *key) {
  const char *s = yyjson_get_str(yyjson_obj_get(obj, key));
  return s ? s : "<missing>";
}

TEST(WholeDump, RealDumpsMapEveryRevisionAsTheWikiHadIt) {
  const std::string folder = testing_support::real_world_dir();
  // Without the dumps folder the test is skipped instead of failing.
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  int dumps = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    const std::string sql = entry.path().string();
    // Only .sql files are dumps, and each dump's truth file is its path followed by ".truth.json".
    if (entry.path().extension() != ".sql") continue;
    SCOPED_TRACE(sql);
    ++dumps;
    yyjson_doc_owner truth(sql + ".truth.json");
    ASSERT_NE(truth.doc, nullptr);
    yyjson_val *root = yyjson_doc_get_root(truth.doc);

    TempDir dir;
    unique_store store(mw_store_create(dir.path().c_str()));
    char err[512] = "";
    ASSERT_EQ(mw_lexer_parse(sql.c_str(), store.get(), 1, err, sizeof err), 0) << err;
    const std::vector<uint32_t> order = mw_store_revision_order(*store);

    yyjson_val *pages = yyjson_obj_get(root, "pages");
    size_t i, n;
    yyjson_val *p;
    yyjson_arr_foreach(pages, i, n, p) {
      const auto id = static_cast<uint32_t>(yyjson_get_uint(yyjson_obj_get(p, "page_id")));
      const mw_page_t *page = mw_store_get_page(store.get(), id);
      ASSERT_NE(page, nullptr) << "page " << id;
      EXPECT_EQ(page->title, str_of(p, "title"));
      EXPECT_EQ(page->namespace_id, yyjson_get_int(yyjson_obj_get(p, "ns")));
    }

    yyjson_val *revisions = yyjson_obj_get(root, "revisions");
    // The truth file lists revisions in the same order as mw_store_revision_order, so index i
    // walks both lists together.
    ASSERT_EQ(store->revisions.size(), yyjson_arr_size(revisions));
    yyjson_val *r;
    yyjson_arr_foreach(revisions, i, n, r) {
      const mw_revision_t &rev = store->revisions[order[i]];
      SCOPED_TRACE("revision " + std::to_string(rev.rev_id));
      EXPECT_EQ(rev.rev_id, yyjson_get_uint(yyjson_obj_get(r, "rev_id")));
      EXPECT_EQ(rev.page_id, yyjson_get_uint(yyjson_obj_get(r, "page_id")));
      EXPECT_EQ(timestamp_of(store.get(), rev), str_of(r, "timestamp"));
      EXPECT_EQ(user_of(store.get(), rev), str_of(r, "user"));
      EXPECT_EQ(comment_of(store.get(), rev), str_of(r, "comment"));
      // Only the length of each text is compared with the truth file, not its bytes.
      EXPECT_EQ(text_of(store.get(), rev).size(), yyjson_get_uint(yyjson_obj_get(r, "text_len")));
    }
  }
  // Ensures the folder held at least one dump, so the test cannot pass vacuously.
  EXPECT_GT(dumps, 0);
}

}  // namespace
