/*
 * Texts are carved out of 1 MiB blocks owned by text_arena: room finds space, copy returns a
 * NUL-ended pointer, and keep returns a 32-bit reference (block number plus offset in 4-byte
 * units) that at() turns back into a pointer. text_pool puts a lookup in front of an arena so that
 * each distinct text is stored once, and numbers texts in the order they are first asked for.
 */
#include "mw_store/text_arena.h"

#include <cstdint>
#include <cstring>
#include <new>

char *text_arena::room(size_t need, size_t *block) {
  // Texts of 64 KiB or more get a block of their own, while current_ and free_ keep pointing at
  // the open block so that later short texts can still use its room.
  if (need >= kOwnBlockFrom) {
    blocks_.emplace_back(new char[need]);
    *block = blocks_.size() - 1;
    return blocks_.back().get();
  }
  if (need > left_) {
    blocks_.emplace_back(new char[kBlockSize]);
    current_ = blocks_.size() - 1;
    free_ = blocks_.back().get();
    left_ = kBlockSize;
  }
  char *at = free_;
  free_ += need;
  left_ -= need;
  *block = current_;
  return at;
}

const char *text_arena::copy(std::string_view text) {
  size_t block;
  char *at = room(text.size() + 1, &block);
  if (!text.empty()) memcpy(at, text.data(), text.size());
  at[text.size()] = '\0';
  return at;
}

uint32_t text_arena::keep(std::string_view text) {
  if (text.empty()) return 0;
  constexpr size_t kUnit = size_t{1} << kAlignShift;
  // Rounds the text plus its NUL up to whole 4-byte units: a 5-byte text takes 8 bytes.
  const size_t need = (text.size() + 1 + kUnit - 1) & ~(kUnit - 1);
  // The arena's first unit stays unused: no text is reference 0.
  if (blocks_.empty()) {
    size_t first;
    room(kUnit, &first);
  }
  if (need < kOwnBlockFrom) {
    // Moves free_ up to the next 4-byte boundary: a free_ address with remainder 2 gives a skip of
    // 2.
    const size_t skip = (kUnit - reinterpret_cast<uintptr_t>(free_) % kUnit) % kUnit;
    if (skip + need <= left_) {
      free_ += skip;
      left_ -= skip;
    } else {
      left_ = 0;  // a new block, which starts on a boundary
    }
  }
  size_t block;
  char *at = room(need, &block);
  if (block >= kMaxBlocks) throw std::bad_alloc();
  memcpy(at, text.data(), text.size());
  memset(at + text.size(), 0, need - text.size());
  // The offset is counted in units: block 3 at byte 40 gives (3 << 18) | 10.
  const size_t offset = static_cast<size_t>(at - blocks_[block].get()) >> kAlignShift;
  return static_cast<uint32_t>(block << kOffsetBits) | static_cast<uint32_t>(offset);
}

const char *text_pool::intern(std::string_view text) {
  auto known = known_.find(text);
  if (known != known_.end()) return known->data();
  const char *copy = arena_.copy(text);
  known_.insert(std::string_view(copy, text.size()));
  return copy;
}

uint32_t text_pool::intern_number(std::string_view text) {
  const char *copy = intern(text);
  auto [it, added] = numbers_.try_emplace(copy, static_cast<uint32_t>(numbered_.size()));
  if (added) {
    try {
      numbered_.push_back(copy);
    } catch (...) {
      // Removing the entry keeps every number pointing at an element of numbered_.
      numbers_.erase(it);
      throw;
    }
  }
  return it->second;
}
