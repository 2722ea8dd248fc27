// Finds a store's records by a 32-bit id, the first record added under an
// id winning, without a hash table. Dumps list most tables in ascending id
// order; while the ids come in order the records themselves are the index,
// searched by bisection, and the index holds nothing. From the first id out
// of order on, it keeps one 32-bit position per record, sorted by id (and
// by position among equal ids) at the first lookup after an add.
//
// Lookups are meant for after the adds: one that follows every add sorts
// the new positions in each time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <numeric>
#include <vector>

#include "mw_store/growable_array.h"

class id_index {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Takes note of the record just appended at position size() with this id.
  // Allocation failure (or a four-billionth record) throws std::bad_alloc.
  void add(uint32_t id) {
    if (count_ >= UINT32_MAX) throw std::bad_alloc();
    if (in_order_ && count_ > 0 && id < last_id_) {
      in_order_ = false;
      order_.resize(count_);
      std::iota(order_.begin(), order_.end(), uint32_t{0});
      sorted_ = count_;
    }
    if (!in_order_) order_.push_back(static_cast<uint32_t>(count_));
    last_id_ = id;
    ++count_;
  }

  // Forgets every record (the records themselves are the caller's).
  void clear() { *this = id_index(); }

  size_t size() const { return count_; }

  // Position of the first record added with id, or npos. id_of(position)
  // gives the id of the record there.
  template <typename IdOf>
  size_t find(uint32_t id, IdOf id_of) const {
    if (in_order_) {
      size_t low = 0, high = count_;
      while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (id_of(mid) < id)
          low = mid + 1;
        else
          high = mid;
      }
      return low < count_ && id_of(low) == id ? low : npos;
    }
    sort_new_positions(id_of);
    auto it = std::lower_bound(
        order_.begin(), order_.end(), id,
        [&](uint32_t position, uint32_t wanted) { return id_of(position) < wanted; });
    return it != order_.end() && id_of(*it) == id ? *it : npos;
  }

 private:
  template <typename IdOf>
  void sort_new_positions(IdOf id_of) const {
    if (sorted_ == order_.size()) return;
    auto before = [&](uint32_t a, uint32_t b) {
      const uint32_t ida = id_of(a), idb = id_of(b);
      return ida != idb ? ida < idb : a < b;
    };
    auto middle = order_.begin() + static_cast<std::ptrdiff_t>(sorted_);
    std::sort(middle, order_.end(), before);
    std::inplace_merge(order_.begin(), middle, order_.end(), before);
    sorted_ = order_.size();
  }

  size_t count_ = 0;
  uint32_t last_id_ = 0;
  bool in_order_ = true;
  mutable std::vector<uint32_t> order_;  // positions, once out of order
  mutable size_t sorted_ = 0;            // order_[0, sorted_) is sorted
};

// Rows that map an id to a value, with their index: the tables of the newer
// schemas (actors, comments, contents and the revision temp tables).
template <typename Value>
class id_table {
 public:
  struct row {
    uint32_t id;
    Value value;
  };

  // Allocation failure throws std::bad_alloc.
  void add(uint32_t id, Value value) {
    rows_.push_back({id, value});
    try {
      index_.add(id);
    } catch (...) {
      rows_.pop_back();
      throw;
    }
  }
  // The value of the first row added with id, or null.
  const Value *find(uint32_t id) const {
    const size_t at = index_.find(id, [this](size_t i) { return rows_[i].id; });
    return at == id_index::npos ? nullptr : &rows_[at].value;
  }
  bool empty() const { return rows_.empty(); }
  size_t size() const { return rows_.size(); }

 private:
  growable_array<row> rows_;
  id_index index_;
};
