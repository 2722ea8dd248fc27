// A source that hands on bytes already taken from its input before the
// input itself: what a pipe delivered while its compression was told.
#include <algorithm>
#include <cstring>

#include "mw_source/dump_source.h"

namespace {

class replaying_dump_source final : public dump_source {
 public:
  replaying_dump_source(std::string head, std::unique_ptr<dump_source> rest)
      : head_(std::move(head)), rest_(std::move(rest)) {}

  // The first block is the head and as much more as the input gives, so
  // that the first block is not a few bytes only.
  int64_t read(void *buf, size_t n) override {
    size_t k = 0;
    if (at_ < head_.size()) {
      k = std::min(n, head_.size() - at_);
      memcpy(buf, head_.data() + at_, k);
      at_ += k;
      if (k == n) return static_cast<int64_t>(k);
    }
    const int64_t got = rest_->read(static_cast<char *>(buf) + k, n - k);
    if (got < 0) {
      error_ = rest_->error();
      // The bytes delivered count; the input fails again on the next read.
      return k != 0 ? static_cast<int64_t>(k) : -1;
    }
    return static_cast<int64_t>(k) + got;
  }

  // The head came from the same input, so the input's count has it.
  uint64_t raw_bytes_read() const override { return rest_->raw_bytes_read(); }

 private:
  std::string head_;
  size_t at_ = 0;
  std::unique_ptr<dump_source> rest_;
};

}  // namespace

std::unique_ptr<dump_source> replaying_source(std::string head, std::unique_ptr<dump_source> rest) {
  return std::make_unique<replaying_dump_source>(std::move(head), std::move(rest));
}
