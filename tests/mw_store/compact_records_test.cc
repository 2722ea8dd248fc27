// The compact forms records are kept in: the id index that replaces hash
// tables, the arena and pool that hold their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mw_store/id_index.h"
#include "mw_store/store.h"
#include "mw_store/text_arena.h"

namespace {

// Looks each id up in a table built from `ids` and returns the position
// found (-1 for none), so that first-added-wins shows in the result.
std::vector<long> positions_found(const std::vector<uint32_t> &ids,
                                  const std::vector<uint32_t> &wanted,
                                  bool lookup_after_every_add) {
  id_index index;
  std::vector<uint32_t> records;
  auto id_of = [&](size_t i) { return records[i]; };
  for (uint32_t id : ids) {
    records.push_back(id);
    index.add(id);
    if (lookup_after_every_add) index.find(id, id_of);
  }
  std::vector<long> found;
  for (uint32_t id : wanted) {
    size_t at = index.find(id, id_of);
    found.push_back(at == id_index::npos ? -1 : static_cast<long>(at));
  }
  return found;
}

TEST(IdIndex, FindsTheFirstRecordAddedUnderAnIdInAnyOrder) {
  const struct {
    const char *name;
    std::vector<uint32_t> ids, wanted;
    std::vector<long> want;
  } cases[] = {
      {"ascending", {1, 2, 2, 5, 9}, {2, 5, 9, 3, 0, 10}, {1, 3, 4, -1, -1, -1}},
      {"descending", {9, 5, 2, 2, 1}, {2, 5, 9, 1, 3}, {2, 1, 0, 4, -1}},
      {"duplicates on both sides of a drop", {4, 7, 4, 1, 7, 4}, {4, 7, 1}, {0, 1, 3}},
      {"id 0 and the largest id", {UINT32_MAX, 0, 0}, {0, UINT32_MAX}, {1, 0}},
      {"empty", {}, {0, 1}, {-1, -1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(positions_found(c.ids, c.wanted, false), c.want);
    // Lookups between the adds sort in the newer positions each time.
    EXPECT_EQ(positions_found(c.ids, c.wanted, true), c.want);
  }
}

TEST(IdIndex, ManyShuffledIdsWithRepeatsFindTheirFirstPosition) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 5000; ++i) ids.push_back((i * 7919u) % 1000u);  // each id 5 times
  std::vector<uint32_t> wanted;
  std::vector<long> want;
  for (uint32_t id = 0; id < 1000; ++id) {
    wanted.push_back(id);
    long first = -1;
    for (size_t i = 0; i < ids.size() && first < 0; ++i)
      if (ids[i] == id) first = static_cast<long>(i);
    want.push_back(first);
  }
  EXPECT_EQ(positions_found(ids, wanted, false), want);
}

TEST(TextArena, CopiesStayInPlaceAndKeepTheirBytes) {
  text_arena arena;
  std::vector<const char *> copies;
  std::vector<std::string> originals;
  // Enough small texts to fill several blocks, and a few of a block's size.
  for (int i = 0; i < 40000; ++i) originals.push_back("text number " + std::to_string(i));
  originals.push_back(std::string(3 << 20, 'x'));
  originals.push_back(std::string());
  originals.push_back(std::string(70000, 'y'));
  for (const std::string &s : originals) copies.push_back(arena.copy(s));
  for (size_t i = 0; i < originals.size(); ++i) ASSERT_EQ(copies[i], originals[i]) << i;
}

// Kept texts are found again by a 32-bit reference: texts of every size,
// mixed with pointer copies, over many blocks.
TEST(TextArena, KeptTextsReadBackByTheirReference) {
  text_arena arena;
  std::vector<uint32_t> references;
  std::vector<const char *> copies;
  std::vector<std::string> originals;
  for (int i = 0; i < 60000; ++i) {
    originals.push_back(std::string(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26)) +
                        std::to_string(i));
    if (i % 1000 == 7) originals.push_back(std::string(70000 + static_cast<size_t>(i), 'L'));
    if (i == 30000) originals.push_back(std::string(3 << 20, 'x'));
  }
  for (size_t i = 0; i < originals.size(); ++i) {
    references.push_back(arena.keep(originals[i]));
    // Unaligned copies between the kept texts.
    copies.push_back(arena.copy(originals[i].substr(0, i % 5)));
  }
  for (size_t i = 0; i < originals.size(); ++i) {
    ASSERT_NE(references[i], 0u) << i;
    ASSERT_EQ(arena.at(references[i]), originals[i]) << i;
    ASSERT_EQ(copies[i], originals[i].substr(0, i % 5)) << i;
  }
  EXPECT_EQ(arena.keep(""), 0u);
  EXPECT_STREQ(arena.at(0), "");
  // A text with a NUL inside reads back as a C string: up to the NUL.
  EXPECT_STREQ(arena.at(arena.keep(std::string("ab\0cd", 5))), "ab");
}

TEST(TextPool, KeepsOneCopyOfEachText) {
  text_pool pool;
  const char *ann = pool.intern("Ann");
  EXPECT_EQ(pool.intern(std::string("Ann")), ann);
  EXPECT_NE(pool.intern("Anne"), ann);
  EXPECT_NE(pool.intern(""), ann);
  EXPECT_STREQ(ann, "Ann");
  EXPECT_EQ(pool.size(), 3u);
}

TEST(CompactRecords, RevisionsShareOneCopyOfAUserName) {
  unique_store store(mw_store_create(nullptr));
  std::string name = "Editor";
  mw_store_add_revision(store.get(), 1, 1, 1, "1", name.c_str(), "a");
  name[0] = 'X';  // the store copied the name, the caller's buffer is its own
  mw_store_add_revision(store.get(), 2, 1, 2, "2", "Editor", "b");
  EXPECT_STREQ(mw_store_user(store.get(), store->revisions[0]), "Editor");
  EXPECT_EQ(store->revisions[0].user, store->revisions[1].user);
}

TEST(CompactRecords, PagesAddedOutOfOrderAreFoundFirstAddedFirst) {
  unique_store store(mw_store_create(nullptr));
  mw_store_add_page(store.get(), 30, 0, "Thirty");
  mw_store_add_page(store.get(), 10, 0, "Ten");
  mw_store_add_page(store.get(), 20, 0, "Twenty");
  mw_store_add_page(store.get(), 10, 0, "Ten again");
  ASSERT_NE(mw_store_get_page(store.get(), 10), nullptr);
  EXPECT_STREQ(mw_store_get_page(store.get(), 10)->title, "Ten");
  EXPECT_STREQ(mw_store_get_page(store.get(), 30)->title, "Thirty");
  // A page added after a lookup is found too.
  mw_store_add_page(store.get(), 5, 0, "Five");
  ASSERT_NE(mw_store_get_page(store.get(), 5), nullptr);
  EXPECT_STREQ(mw_store_get_page(store.get(), 5)->title, "Five");
  EXPECT_EQ(mw_store_get_page(store.get(), 15), nullptr);
}

}  // namespace
