// Where the store keeps the short texts of its records (titles, comments,
// user names): packed one after another in large blocks, so that a record
// holds one pointer instead of a string object and a heap allocation of
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Copies of texts that stay where they are until the arena goes. Each copy
// ends in a NUL, so a record can hand out a C string. Allocation failure
// throws std::bad_alloc.
class text_arena {
 public:
  text_arena() = default;
  text_arena(const text_arena &) = delete;
  text_arena &operator=(const text_arena &) = delete;

  // Copies text and a NUL; the copy is valid as long as the arena.
  const char *copy(std::string_view text);

  // The same, answered with a 32-bit reference instead of a pointer, for
  // records that hold millions of them. The empty text is reference 0 and
  // takes no room. References reach the arena's first 16,384 blocks (16 GiB
  // of short texts; a long text takes a block of its own); past them keep
  // throws std::bad_alloc.
  uint32_t keep(std::string_view text);
  // The text of a reference keep gave (0: ""); valid as long as the arena.
  const char *at(uint32_t reference) const {
    if (reference == 0) return "";
    return blocks_[reference >> kOffsetBits].get() +
           (static_cast<size_t>(reference & kOffsetMask) << kAlignShift);
  }

 private:
  // Blocks are allocated without being written, so the memory a process
  // holds grows with the texts stored, not with the blocks reserved.
  static constexpr size_t kBlockSize = size_t{1} << 20;
  // Longer texts get a block of their own rather than wasting a block's end.
  static constexpr size_t kOwnBlockFrom = kBlockSize / 16;
  // A reference is a block's number and an offset in it, counted in units
  // of 4 bytes: kept texts start on such a boundary.
  static constexpr unsigned kAlignShift = 2;
  static constexpr unsigned kOffsetBits = 18;  // 2^18 units of 4: a block
  static constexpr uint32_t kOffsetMask = (uint32_t{1} << kOffsetBits) - 1;
  static constexpr size_t kMaxBlocks = size_t{1} << (32 - kOffsetBits);
  static_assert((size_t{1} << (kOffsetBits + kAlignShift)) == kBlockSize);

  // Room for need bytes: in the current block, a new one, or (for long
  // texts) a block of their own. Sets *block to the block's number.
  char *room(size_t need, size_t *block);

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t current_ = 0;  // number of the block free_ points into
  char *free_ = nullptr;
  size_t left_ = 0;
};

// One copy of each distinct text, for values that repeat a lot (a wiki has
// far fewer users than revisions).
class text_pool {
 public:
  // The pool's copy of text, made at the first request. Valid as long as
  // the pool. Allocation failure throws std::bad_alloc.
  const char *intern(std::string_view text);
  // The same, as a number: texts are numbered from 0 in the order of
  // their first request. A record of many copies keeps 4 bytes, not 8.
  uint32_t intern_number(std::string_view text);
  // The text of a number intern_number gave; valid as long as the pool.
  const char *text(uint32_t number) const { return numbered_[number]; }
  size_t size() const { return known_.size(); }

 private:
  text_arena arena_;
  std::unordered_set<std::string_view> known_;  // views into arena_
  std::vector<const char *> numbered_;          // only those asked by number
  std::unordered_map<const char *, uint32_t> numbers_;
};
