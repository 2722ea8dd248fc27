// A source that hands on bytes already taken from its input before the
// input itself: what a pipe delivered while its compression was told.
#include <algorithm>
#include <cstring>

#include "mw_lexer/dump_source.h"

namespace {

class replaying_dump_source final : public dump_source {
 public:
  replaying_dump_source(std::string head, std::unique_ptr<dump_source> rest)
      : head_(std::move(head)), rest_(std::move(rest)) {}

  int64_t read(void *buf, size_t n) override {
    if (at_ < head_.size()) {
      const size_t k = std::min(n, head_.size() - at_);
      memcpy(buf, head_.data() + at_, k);
      at_ += k;
      return static_cast<int64_t>(k);
    }
    const int64_t got = rest_->read(buf, n);
    if (got < 0) error_ = rest_->error();
    return got;
  }

  // The head came from the same input, so the input's count has it.
  uint64_t raw_bytes_read() const override { return rest_->raw_bytes_read(); }

 private:
  std::string head_;
  size_t at_ = 0;
  std::unique_ptr<dump_source> rest_;
};

}  // namespace

std::unique_ptr<dump_source> replaying_source(std::string head,
                                              std::unique_ptr<dump_source> rest) {
  return std::make_unique<replaying_dump_source>(std::move(head), std::move(rest));
}
