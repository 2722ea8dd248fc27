#include "mw_store/text_arena.h"

#include <cstring>
#include <ostream>

const char *text_arena::copy(std::string_view text) {
  const size_t need = text.size() + 1;
  char *at;
  if (need >= kOwnBlockFrom) {
    blocks_.emplace_back(new char[need]);
    at = blocks_.back().get();
  } else {
    if (need > left_) {
      blocks_.emplace_back(new char[kBlockSize]);
      free_ = blocks_.back().get();
      left_ = kBlockSize;
    }
    at = free_;
    free_ += need;
    left_ -= need;
  }
  if (!text.empty()) memcpy(at, text.data(), text.size());
  at[text.size()] = '\0';
  return at;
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
      numbers_.erase(it);
      throw;
    }
  }
  return it->second;
}

std::ostream &operator<<(std::ostream &out, stored_text text) {
  return out << text.view();
}
