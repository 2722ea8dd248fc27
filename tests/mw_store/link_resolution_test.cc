// After the scan, revisions that named no user or comment of their own get
// them from the actor and comment tables, directly or through the temp
// tables.
#include <gtest/gtest.h>

#include <string>

#include "mw_store/store.h"

namespace {

// Each case starts from a fresh store with the same actor and comment rows and one revision. The
// revision's flags and ids are then set by hand before resolving, so the expected texts show which
// source the resolution took.
TEST(LinkResolution, FillsWhatTheRowDidNotGive) {
  const struct {
    const char *name;
    bool user_given, comment_given;
    uint32_t actor_id, comment_id;
    bool temp_links;  // revision 1 -> actor 2, comment 3 through the temp tables
    const char *user, *comment;
  } cases[] = {
      {"own links", false, false, 1, 1, false, "Actor one", "Comment one"},
      {"temp-table links", false, false, 0, 0, true, "Actor two", "Comment three"},
      {"own links before temp ones", false, false, 1, 1, true, "Actor one", "Comment one"},
      {"row's own texts win", true, true, 1, 1, true, "Row user", "Row comment"},
      {"unknown ids keep the defaults", false, false, 77, 78, false, "MediaWiki User", ""},
      {"an empty actor name keeps the default", false, false, 4, 1, false, "MediaWiki User",
       "Comment one"},
      {"no links at all", false, false, 0, 0, false, "MediaWiki User", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unique_store store(mw_store_create(nullptr));
    mw_store_add_actor(store.get(), 1, "Actor one");
    mw_store_add_actor(store.get(), 2, "Actor two");
    // Actor 4 has an empty name, and the case that links to it expects the default user, so an
    // empty name counts as not found.
    mw_store_add_actor(store.get(), 4, "");
    mw_store_add_actor(store.get(), 1, "Actor one again");  // the first row wins
    mw_store_add_comment(store.get(), 1, "Comment one");
    mw_store_add_comment(store.get(), 3, "Comment three");
    mw_store_add_comment(store.get(), 4, "");
    // The temp rows point revision 1 at actor 2 and comment 3. The case that also has own ids of 1
    // expects actor 1 and comment 1, so a nonzero own id is used before the temp tables.
    if (c.temp_links) {
      mw_store_add_revision_actor(store.get(), 1, 2);
      mw_store_add_revision_comment(store.get(), 1, 3);
    }
    mw_store_add_revision(store.get(), 1, 1, 1, "1", c.user_given ? "Row user" : "",
                          c.comment_given ? "Row comment" : "");
    // No revision is added after this reference is taken, so it stays valid across the resolve and
    // reads back what it wrote.
    mw_revision_t &rev = store->revisions[0];
    rev.user_given = c.user_given;
    rev.comment_given = c.comment_given;
    rev.actor_id = c.actor_id;
    rev.comment_id = c.comment_id;
    mw_store_resolve_links(store.get());
    EXPECT_EQ(rev.user, c.user);
    EXPECT_EQ(rev.comment, c.comment);
  }
  // The test expects resolving with a null store simply to return.
  mw_store_resolve_links(nullptr);
}

}  // namespace
