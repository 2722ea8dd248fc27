// The head of a stream, filled before anything is read so that a dump's
// format can be told: however the source hands out its bytes, the head
// holds them all, and the reading that follows loses none and ends as the
// source ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "mw_source/byte_stream.h"

namespace {

// Hands out `step` bytes per read, then fails or ends.
class stingy_source final : public dump_source {
 public:
  stingy_source(std::string bytes, size_t step, bool fail_at_end)
      : bytes_(std::move(bytes)), step_(step), fail_at_end_(fail_at_end) {}
  int64_t read(void *buf, size_t n) override {
    ++reads;
    if (at_ == bytes_.size()) {
      if (!fail_at_end_) return 0;
      error_ = "broken";
      return -1;
    }
    const size_t k = std::min({n, step_, bytes_.size() - at_});
    memcpy(buf, bytes_.data() + at_, k);
    at_ += k;
    return static_cast<int64_t>(k);
  }
  int reads = 0;

 private:
  std::string bytes_;
  size_t step_;
  bool fail_at_end_;
  size_t at_ = 0;
};

std::string drain(byte_stream_t *s) {
  std::string out;
  for (int c; (c = stream_next_char(s)) >= 0;) out.push_back(static_cast<char>(c));
  return out;
}

TEST(StreamHead, GathersSmallReadsThenDeliversEveryByteOnce) {
  const std::string bytes(10000, 'x');
  auto s = stream_open(std::make_unique<stingy_source>(bytes + "end", 3, false));
  EXPECT_GE(stream_fill_head(s.get(), 4096), 4096u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(s->buf), 5), "xxxxx");
  EXPECT_EQ(drain(s.get()), bytes + "end");
  EXPECT_TRUE(s->eof);
  EXPECT_FALSE(s->failed);
}

TEST(StreamHead, AFileShorterThanTheHeadIsReadWholeAndEnds) {
  for (bool fail_at_end : {false, true}) {
    SCOPED_TRACE(fail_at_end ? "read error at the end" : "clean end");
    auto source = std::make_unique<stingy_source>("short dump", 4, fail_at_end);
    stingy_source *raw = source.get();
    auto s = stream_open(std::move(source));
    EXPECT_EQ(stream_fill_head(s.get(), 4096), 10u);
    EXPECT_FALSE(s->eof) << "the buffered bytes are not read yet";
    EXPECT_EQ(drain(s.get()), "short dump");
    EXPECT_TRUE(s->eof);
    // The error the head met is the stream's, once its bytes are read, and
    // the source is not asked again.
    EXPECT_EQ(s->failed, fail_at_end);
    EXPECT_EQ(raw->reads, 4);
  }
}

TEST(StreamHead, AnEmptyFileEndsAtTheFirstRefill) {
  auto s = stream_open(memory_source(""));
  EXPECT_EQ(stream_fill_head(s.get(), 4096), 0u);
  EXPECT_EQ(stream_next_char(s.get()), -1);
  EXPECT_TRUE(s->eof);
  EXPECT_FALSE(s->failed);
}

}  // namespace
