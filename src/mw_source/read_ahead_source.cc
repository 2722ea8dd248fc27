// Decoding in a thread of its own, a few blocks ahead of the parser, so
// that the two take a core each.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "mw_source/parallel_decoding.h"

namespace {

constexpr size_t kAheadBlock = size_t{1} << 20;
constexpr size_t kAheadDepth = 4;  // blocks decoded and not yet read, at most

struct ahead_block {
  std::vector<uint8_t> bytes;
  int64_t end = 1;    // 0: the input ended after these bytes; -1: it failed
  uint64_t raw = 0;   // the inner source's raw_bytes_read after them
  std::string error;  // when end is -1
};

class read_ahead_dump_source final : public dump_source {
 public:
  explicit read_ahead_dump_source(std::unique_ptr<dump_source> inner)
      : inner_(std::move(inner)), worker_([this] { work(); }) {}

  ~read_ahead_dump_source() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    worker_.join();
  }
  read_ahead_dump_source(const read_ahead_dump_source &) = delete;
  read_ahead_dump_source &operator=(const read_ahead_dump_source &) = delete;

  int64_t read(void *buf, size_t n) override {
    while (at_ == current_.bytes.size()) {
      if (current_.end <= 0) {
        if (current_.end < 0) error_ = current_.error;
        return current_.end;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty(); });
      current_ = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      room_.notify_one();
      at_ = 0;
      raw_ = current_.raw;
    }
    const size_t k = std::min(n, current_.bytes.size() - at_);
    memcpy(buf, current_.bytes.data() + at_, k);
    at_ += k;
    return static_cast<int64_t>(k);
  }

  uint64_t raw_bytes_read() const override { return raw_; }

 private:
  void work() {
    for (;;) {
      ahead_block block;
      try {
        fill(&block);
      } catch (const std::bad_alloc &) {
        block.bytes.clear();
        block.end = -1;
        block.error = "out of memory";
      }
      const bool last = block.end <= 0;
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock, [this] { return stop_ || queue_.size() < kAheadDepth; });
      if (stop_) return;
      queue_.push_back(std::move(block));
      lock.unlock();
      ready_.notify_one();
      if (last) return;
    }
  }

  void fill(ahead_block *block) {
    block->bytes.resize(kAheadBlock);
    size_t used = 0;
    while (used < kAheadBlock) {
      const int64_t got = inner_->read(block->bytes.data() + used, kAheadBlock - used);
      if (got <= 0) {
        block->end = got;
        if (got < 0) block->error = inner_->error();
        break;
      }
      used += static_cast<size_t>(got);
    }
    block->bytes.resize(used);
    block->raw = inner_->raw_bytes_read();
  }

  std::unique_ptr<dump_source> inner_;  // read by the worker only
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<ahead_block> queue_;
  bool stop_ = false;
  // The reading thread's own.
  ahead_block current_;
  size_t at_ = 0;
  uint64_t raw_ = 0;
  std::thread worker_;  // last: started once everything it uses is made
};

}  // namespace

std::unique_ptr<dump_source> read_ahead_source(std::unique_ptr<dump_source> inner) {
  return std::make_unique<read_ahead_dump_source>(std::move(inner));
}
