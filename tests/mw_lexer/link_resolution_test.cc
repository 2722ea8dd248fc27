// The reader's link tables: revisions that named no user or comment of
// their own get them from the actor and comment tables, directly or
// through the temp tables, whichever order the tables come in; texts
// reached through slots are found through the content table.
#include <gtest/gtest.h>

#include <string>

#include "mw_lexer/link_tables.h"
#include "mw_store/store.h"
#include "support/revision_fields.h"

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
      {"an empty comment row empties the comment", false, false, 1, 4, 0, 0, "Actor one", "", 0,
       0},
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
      links.finish(*store);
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
    uint32_t text_id;  // with text_link::exact
    uint64_t undecoded;
  } cases[] = {
      {"tt:42", text_link::exact, 42, 0},
      {"tt:4294967295", text_link::exact, UINT32_MAX, 0},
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
    mw_store_add_slot(store.get(), 10, 5);
    links.add_content(5, c.address);
    links.add_content(5, "tt:7");  // the first row of an id wins
    links.finish(*store);
    EXPECT_EQ(store->revisions[0].text, c.link);
    if (c.link == text_link::exact) {
      EXPECT_EQ(store->revisions[0].text_id, c.text_id);
    }
    EXPECT_EQ(store->undecoded_texts, c.undecoded);
  }
}

TEST(LinkResolution, SlotsLeadToTextsByContentIdOnlyWithoutAContentTable) {
  const struct {
    const char *name;
    bool declared, rows, slot;
    text_link link;
    uint32_t text_id;
  } cases[] = {
      {"no content table: the content id is the text id", false, false, true, text_link::slot, 10},
      {"a declared content table without the row", true, false, true, text_link::none, 10},
      {"content rows", false, true, true, text_link::exact, 8},
      {"content rows, no slot", false, true, false, text_link::none, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unique_store store(mw_store_create(nullptr));
    store->has_content_table = c.declared;
    sql_links links(*store);
    mw_store_add_revision(store.get(), 10, 1, 10, "1", "U", "");
    store->revisions[0].text = text_link::slot;
    links.link_revision(*store, revision_links{});
    if (c.slot) mw_store_add_slot(store.get(), 10, 5);
    if (c.rows) links.add_content(5, "tt:8");
    links.finish(*store);
    EXPECT_EQ(store->revisions[0].text, c.link);
    EXPECT_EQ(store->revisions[0].text_id, c.text_id);
  }
}

}  // namespace
