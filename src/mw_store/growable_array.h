// The record tables' array: contiguous like std::vector, but grown with
// realloc, which for large arrays moves the pages of memory rather than
// copying them (mremap), so that growing a table of millions of records
// never holds the old and the new array at once. Only for records that can
// be copied as bytes.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// What every array grows with. A test puts an allocator here that fails
// on demand, to see a store that cannot grow end the import cleanly.
inline void *(*growable_array_reallocate)(void *, size_t) = [](void *p, size_t n) {
  return std::realloc(p, n);
};

template <typename T>
class growable_array {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  growable_array() = default;
  growable_array(const growable_array &) = delete;
  growable_array &operator=(const growable_array &) = delete;
  ~growable_array() { free(items_); }

  // Allocation failure throws std::bad_alloc and leaves the array as it was.
  void push_back(const T &item) {
    if (size_ == capacity_) grow();
    items_[size_++] = item;
  }
  // Appends a value-initialised record and returns it.
  T &emplace_back() {
    push_back(T{});
    return items_[size_ - 1];
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T &operator[](size_t i) { return items_[i]; }
  const T &operator[](size_t i) const { return items_[i]; }
  T &back() { return items_[size_ - 1]; }
  const T &back() const { return items_[size_ - 1]; }
  T *begin() { return items_; }
  T *end() { return items_ + size_; }
  const T *begin() const { return items_; }
  const T *end() const { return items_ + size_; }

 private:
  void grow() {
    const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void *grown = growable_array_reallocate(static_cast<void *>(items_), capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    items_ = static_cast<T *>(grown);
    capacity_ = capacity;
  }

  T *items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
