// The reader's link tables: revisions that named no user or comment of
// their own get them from the actor and comment tables, directly or
// through the temp tables, whichever order the tables come in; texts
// reached through slots are found through the content table.
#include <gtest/gtest.h>

#include <string>

#include "mw_lexer/link_tables.h"
#include "mw_store/store.h"
#include "support/revision_fields.h"
#include "support/test_support.h"

namespace {

TEST(LinkResolution, FillsWhatTheRowDidNotGiveInEitherOrderOfTables) {
  const struct {
    const char *name;
    bool user_given, comment_given;
    uint32_t actor_id, comment_id;
    uint32_t temp_actor, temp_comment;  // revision 1's temp-table rows (0: none)
    const char *user, *comment;
    uint64_t unresolved_users, unresolved_comments;
  } cases[] = {
      {"own links", false, false, 1, 1, 0, 0, "Actor one", "Comment one", 0, 0},
      {"temp-table links", false, false, 0, 0, 2, 3, "Actor two", "Comment three", 0, 0},
      {"own links before temp ones", false, false, 1, 1, 2, 3, "Actor one", "Comment one", 0, 0},
      {"row's own texts win", true, true, 1, 1, 2, 3, "Row user", "Row comment", 0, 0},
      {"unknown ids keep the defaults", false, false, 77, 78, 0, 0, "MediaWiki User", "", 1, 1},
      {"temp links to unknown rows", false, false, 0, 0, 99, 98, "MediaWiki User", "", 1, 1},
      {"an empty actor name keeps the default", false, false, 4, 1, 0, 0, "MediaWiki User",
       "Comment one", 0, 0},
      {"an empty comment row empties the comment", false, false, 1, 4, 0, 0, "Actor one", "", 0, 0},
      {"no links at all", false, false, 0, 0, 0, 0, "MediaWiki User", "", 0, 0},
  };
  for (const auto &c : cases) {
    for (bool tables_first : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (tables_first ? ", tables first" : ", revision first"));
      unique_store store(mw_store_create(nullptr));
      sql_links links(*store);
      auto add_tables = [&] {
        links.add_actor(*store, 1, "Actor one");
        links.add_actor(*store, 2, "Actor two");
        links.add_actor(*store, 4, "");
        links.add_actor(*store, 1, "Actor one again");  // the first row wins
        links.add_comment(*store, 1, "Comment one");
        links.add_comment(*store, 3, "Comment three");
        links.add_comment(*store, 4, "");
        links.add_comment(*store, 3, "Comment three again");
        if (c.temp_actor != 0) {
          links.add_revision_actor(1, c.temp_actor);
          links.add_revision_actor(1, 1);  // the first row wins
        }
        if (c.temp_comment != 0) {
          links.add_revision_comment(1, c.temp_comment);
          links.add_revision_comment(1, 1);
        }
      };
      auto add_revision = [&] {
        mw_store_add_revision(store.get(), 1, 1, 1, "1", c.user_given ? "Row user" : "",
                              c.comment_given ? "Row comment" : "");
        revision_links found;
        found.user_given = c.user_given;
        found.comment_given = c.comment_given;
        found.actor_id = c.actor_id;
        found.comment_id = c.comment_id;
        links.link_revision(*store, found);
      };
      if (tables_first) {
        add_tables();
        add_revision();
      } else {
        add_revision();
        add_tables();
      }
      links.finish(*store, false);
      EXPECT_EQ(user_of(store.get(), store->revisions[0]), c.user);
      EXPECT_EQ(comment_of(store.get(), store->revisions[0]), c.comment);
      EXPECT_EQ(store->unresolved_users, c.unresolved_users);
      EXPECT_EQ(store->unresolved_comments, c.unresolved_comments);
    }
  }
}

// A revision without a text id of its own reaches its text through its
// slot's content row; only "tt:N" names a text of the dump.
TEST(LinkResolution, ContentAddressesLeadToTextsOfTheDumpOnly) {
  const struct {
    const char *address;
    text_link link;
    uint32_t text_id;  // with text_link::text_id
    uint64_t undecoded;
  } cases[] = {
      {"tt:42", text_link::text_id, 42, 0},
      {"tt:4294967295", text_link::text_id, UINT32_MAX, 0},
      {"tt:4294967296", text_link::none, 0, 0},
      {"tt:", text_link::none, 0, 0},
      {"tt:1x", text_link::none, 0, 0},
      {"es:DB://cluster1/5", text_link::none, 0, 1},
      {"", text_link::none, 0, 1},
      {"TT:5", text_link::none, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.address);
    unique_store store(mw_store_create(nullptr));
    sql_links links(*store);
    mw_store_add_revision(store.get(), 10, 1, 10, "1", "U", "");
    store->revisions[0].text = text_link::slot;
    links.link_revision(*store, revision_links{});
    links.add_slot(10, 5);
    links.add_content(5, c.address);
    links.add_content(5, "tt:7");  // the first row of an id wins
    links.finish(*store, false);
    EXPECT_EQ(store->revisions[0].text, c.link);
    if (c.link == text_link::text_id) {
      EXPECT_EQ(store->revisions[0].text_id, c.text_id);
    }
    EXPECT_EQ(store->undecoded_texts, c.undecoded);
  }
}

// Where the text table has no text of a revision's text id, the older
// schemas reach it through the slot of the revision of that id.
TEST(LinkResolution, TextLinksEndAsTextIdsOrNone) {
  const struct {
    const char *name;
    bool via_slot;  // the revision table has no text id
    bool declared, rows, slot;
    bool text_of_id_10;  // the text table has text 10
    text_link link;
    uint32_t text_id;
  } cases[] = {
      {"no content table: the content id is the text id", true, false, false, true, false,
       text_link::text_id, 5},
      {"a declared content table without the row", true, true, false, true, false, text_link::none,
       10},
      {"content rows", true, false, true, true, false, text_link::text_id, 8},
      {"content rows, no slot", true, false, true, false, false, text_link::none, 10},
      {"no content table, no slot", true, false, false, false, false, text_link::none, 10},
      {"a text id of its own", false, false, false, true, true, text_link::text_id, 10},
      {"a text id the text table lacks: the slot of revision 10", false, false, false, true, false,
       text_link::text_id, 5},
      {"a text id the text table lacks, and no slot", false, false, false, false, false,
       text_link::text_id, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    unique_store store(mw_store_create(dir.path().c_str()));
    sql_links links(*store);
    mw_store_add_revision(store.get(), 10, 1, 10, "1", "U", "");
    if (c.via_slot) store->revisions[0].text = text_link::slot;
    links.link_revision(*store, revision_links{});
    if (c.slot) links.add_slot(10, 5);
    links.add_slot(11, 6);
    if (c.rows) links.add_content(5, "tt:8");
    if (c.text_of_id_10) mw_store_add_text(store.get(), 10, "ten", 3);
    mw_store_add_text(store.get(), 99, "other", 5);
    links.finish(*store, c.declared);
    EXPECT_EQ(store->revisions[0].text, c.link);
    EXPECT_EQ(store->revisions[0].text_id, c.text_id);
  }
}

// The older schemas' text ids: one the text table lacks is taken for a
// revision id, whose first slot names the text.
TEST(LinkResolution, SlotsLeadFromARevisionIdToItsText) {
  testing_support::TempDir dir;
  unique_store store(mw_store_create(dir.path().c_str()));
  sql_links links(*store);
  for (uint32_t text_id : {100u, 101u, 10u, 102u}) {
    mw_store_add_revision(store.get(), 1000 + text_id, 1, text_id, "1", "U", "");
    links.link_revision(*store, revision_links{});
  }
  mw_store_add_text(store.get(), 10, "text ten", 8);
  mw_store_add_text(store.get(), 20, "text twenty", 11);
  mw_store_add_text(store.get(), 30, "text thirty", 11);
  links.add_slot(100, 20);  // revision 100 -> text 20
  links.add_slot(101, 99);  // first slot names no text...
  links.add_slot(101, 30);  // ...and a later one is not tried
  links.add_slot(10, 30);   // a text id is found directly first
  links.finish(*store, false);
  const char *want[] = {"text twenty", "<none>", "text ten", "<none>"};
  for (size_t i = 0; i < 4; ++i) {
    uint64_t len = 0;
    text_buffer text = mw_store_read_revision_text(store.get(), store->revisions[i], &len);
    EXPECT_EQ(text ? std::string(text.get(), len) : "<none>", want[i]) << i;
  }
}

}  // namespace
