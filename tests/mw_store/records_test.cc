// Page and revision records, and the order in which revisions are
// committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "mw_store/store.h"
#include "support/revision_fields.h"

namespace {

// A 300-byte title is kept as its first 255 bytes, and a negative namespace id is kept as given. A
// revision's timestamp keeps at most 15 bytes: the 20-character stamp reads back as
// "202401010000001". A null or empty user reads back as "MediaWiki User", and a null timestamp or
// comment reads back empty.
TEST(Records, FixedFieldsAreCutAndRevisionTextsDefaulted) {
  unique_store store(mw_store_create(nullptr));
  const std::string title(300, 'T');
  ASSERT_EQ(mw_store_add_page(store.get(), 1, -2, title.c_str()), 0);
  EXPECT_EQ(std::string(store->pages[0].title), title.substr(0, 255));
  EXPECT_EQ(store->pages[0].namespace_id, -2);

  const struct {
    const char *timestamp, *user, *comment;
    const char *want_timestamp, *want_user, *want_comment;
  } cases[] = {
      {"20240101000000123456", "Ann", "Fixed", "202401010000001", "Ann", "Fixed"},
      {nullptr, nullptr, nullptr, "", "MediaWiki User", ""},
      {"20240101000000", "", "", "20240101000000", "MediaWiki User", ""},
  };
  for (const auto &c : cases) {
    // All three revisions use the same ids and differ only in their texts; back() is the one just
    // added.
    ASSERT_EQ(mw_store_add_revision(store.get(), 5, 1, 7, c.timestamp, c.user, c.comment), 0);
    const mw_revision_t &rev = store->revisions.back();
    EXPECT_EQ(rev.rev_id, 5u);
    EXPECT_EQ(rev.page_id, 1u);
    EXPECT_EQ(rev.text_id, 7u);
    EXPECT_EQ(timestamp_of(store.get(), rev), c.want_timestamp);
    EXPECT_EQ(user_of(store.get(), rev), c.want_user);
    EXPECT_EQ(comment_of(store.get(), rev), c.want_comment);
  }
}

// A null store or a null title makes each add return -1 and leaves the pages empty. Destroying a
// null store is expected to return quietly.
TEST(Records, NullArgumentsAreRefusedAndAddNothing) {
  unique_store store(mw_store_create(nullptr));
  EXPECT_EQ(mw_store_add_page(store.get(), 1, 0, nullptr), -1);
  EXPECT_TRUE(store->pages.empty());
  EXPECT_EQ(mw_store_get_page(store.get(), 1), nullptr);
  EXPECT_EQ(mw_store_add_page(nullptr, 1, 0, "T"), -1);
  EXPECT_EQ(mw_store_add_revision(nullptr, 1, 1, 1, "", "", ""), -1);
  EXPECT_EQ(mw_store_get_page(nullptr, 1), nullptr);
  mw_store_destroy(nullptr);
}

// Two pages share id 4, and 200 filler pages follow them, so the lookup must still give "First"
// after many later adds.
TEST(Records, GetPageReturnsTheFirstPageAddedUnderAnId) {
  unique_store store(mw_store_create(nullptr));
  mw_store_add_page(store.get(), 4, 0, "First");
  mw_store_add_page(store.get(), 5, 0, "Other");
  mw_store_add_page(store.get(), 4, 0, "Second");
  for (uint32_t id = 100; id < 300; ++id) mw_store_add_page(store.get(), id, 0, "Filler");
  const mw_page_t *page = mw_store_get_page(store.get(), 4);
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->title, "First");
  EXPECT_STREQ(mw_store_get_page(store.get(), 5)->title, "Other");
  EXPECT_EQ(mw_store_get_page(store.get(), 6), nullptr);
}

// The expected order traced: the null timestamp reads back empty and sorts first. Then comes
// 20071231235959. Then the 20080101000000 rows follow by id 1, 2, 3, 3, and the two id-3 rows keep
// the order they were added in.
TEST(Records, RevisionsSortByTimestampTextThenIdKeepingDuplicatesInOrder) {
  unique_store store(mw_store_create(nullptr));
  // (timestamp, id, comment); the comment tells apart the two rows that
  // agree in both keys.
  const std::vector<std::tuple<const char *, uint32_t, const char *>> added = {
      {"20080101000000", 1, "new year"},    {"20071231235959", 9, "new year's eve"},
      {"20080101000000", 3, "dup first"},   {nullptr, 50, "no timestamp"},
      {"20080101000000", 2, "same second"}, {"20080101000000", 3, "dup second"},
  };
  for (const auto &[ts, id, comment] : added)
    mw_store_add_revision(store.get(), id, 1, id, ts, "U", comment);
  // The result holds indices into store->revisions in sorted order, and the records are read
  // through them.
  const std::vector<uint32_t> positions = mw_store_revision_order(*store);
  auto sorted = [&](size_t i) -> const mw_revision_t & { return store->revisions[positions[i]]; };
  std::vector<std::string> order;
  for (size_t i = 0; i < positions.size(); ++i)
    order.emplace_back(comment_of(store.get(), sorted(i)));
  EXPECT_EQ(order, (std::vector<std::string>{"no timestamp", "new year's eve", "new year",
                                             "same second", "dup first", "dup second"}));
  // rev_compare must agree with that order. It is negative for the eve before the new year (the
  // timestamps differ), positive for id 2 after id 1 in the same second, and zero for the two
  // duplicate rows.
  EXPECT_LT(rev_compare(store.get(), sorted(1), sorted(2)), 0);
  EXPECT_GT(rev_compare(store.get(), sorted(3), sorted(2)), 0);
  EXPECT_EQ(rev_compare(store.get(), sorted(4), sorted(5)), 0);
}

// Enough revisions that the sort leaves its path for short ranges, most of
// them equal to others in both keys, in times of both forms: those equal
// keep the order they were added in.
TEST(Records, ManyEqualRevisionsKeepTheOrderTheyWereAddedIn) {
  // The 14-digit and dashed forms are mixed, so ties are frequent and the comparison crosses both
  // forms.
  const char *stamps[] = {"20080101000000", "20080101000001", "2008-01-01", "20071231235959"};
  struct row {
    const char *timestamp;
    uint32_t id;
  };
  std::vector<row> rows;
  uint32_t seed = 7;
  // A linear congruential step picks one of four stamps and an id from 0 to 4 for each of the 500
  // rows, so most rows tie with others on both keys.
  for (int i = 0; i < 500; ++i) {
    seed = seed * 1103515245u + 12345u;
    rows.push_back({stamps[(seed >> 16) % 4], (seed >> 8) % 5});
  }
  unique_store store(mw_store_create(nullptr));
  for (const row &r : rows) mw_store_add_revision(store.get(), r.id, 1, 1, r.timestamp, "U", "");
  std::vector<uint32_t> want(rows.size());
  for (uint32_t i = 0; i < want.size(); ++i) want[i] = i;
  // The reference is a stable sort of the row indices by strcmp, then by id. Tied rows keep
  // ascending index, which is the order they were added in.
  std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) {
    const int d = strcmp(rows[a].timestamp, rows[b].timestamp);
    return d != 0 ? d < 0 : rows[a].id < rows[b].id;
  });
  EXPECT_EQ(mw_store_revision_order(*store), want);
}

// A timestamp is kept in 48 bits; whatever the dump wrote (14 digits or
// anything else) reads back as the same text, and revisions sort by that
// text bytewise whichever form they are kept in.
TEST(Records, AnyTimestampTextReadsBackExactlyAndSortsBytewise) {
  // The texts cover 14 digits, one digit fewer or more, non-digits, leading and trailing spaces,
  // bytes above 0x7f, a single digit and the empty text. The first stamp is repeated last, so that
  // one equal pair must be ordered by id.
  const std::vector<std::string> stamps = {
      "20080101000000",
      "00000000000000",
      "99999999999999",
      "2008010100000",
      "200801010000001",
      "2008-01-01 00:0",
      "2008010100000a",
      "20080101000000 ",
      " 20080101000000",
      "\xff\xfe",
      "0",
      "",
      "20080101000001",
      "19991231235959",
      "+2008010100000",
      "20080101000000",
  };
  unique_store store(mw_store_create(nullptr));
  uint32_t id = 1;
  for (const std::string &ts : stamps)
    mw_store_add_revision(store.get(), id++, 1, 1, ts.c_str(), "U", "");
  for (size_t i = 0; i < stamps.size(); ++i)
    EXPECT_EQ(timestamp_of(store.get(), store->revisions[i]), stamps[i]) << i;

  // Each expected entry pairs the text with its id, which was assigned 1 upward in list order just
  // as in the adds.
  std::vector<std::pair<std::string, uint32_t>> want;
  id = 1;
  for (const std::string &ts : stamps) want.emplace_back(ts, id++);
  // strcmp compares bytes as unsigned, as the dump's text is ordered.
  std::sort(want.begin(), want.end(), [](const auto &a, const auto &b) {
    const int d = strcmp(a.first.c_str(), b.first.c_str());
    return d != 0 ? d < 0 : a.second < b.second;
  });
  std::vector<std::pair<std::string, uint32_t>> got;
  // The returned positions are mapped back to (text, id) pairs, so a mismatch shows the texts
  // themselves.
  for (uint32_t position : mw_store_revision_order(*store)) {
    const mw_revision_t &rev = store->revisions[position];
    got.emplace_back(timestamp_of(store.get(), rev), rev.rev_id);
  }
  EXPECT_EQ(got, want);
}

// An empty store gives an empty order. A single revision gives position 0, and its record stays
// where it was.
TEST(Records, SortingNoneOrOneRevisionChangesNothing) {
  unique_store store(mw_store_create(nullptr));
  EXPECT_TRUE(mw_store_revision_order(*store).empty());
  mw_store_add_revision(store.get(), 2, 1, 2, "2", "U", "only");
  EXPECT_EQ(mw_store_revision_order(*store), std::vector<uint32_t>{0});
  ASSERT_EQ(store->revisions.size(), 1u);
  EXPECT_EQ(comment_of(store.get(), store->revisions[0]), "only");
}

}  // namespace
