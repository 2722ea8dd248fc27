// The character stream and the small tools built on it: read_ident and
// skip_to_semicolon, in particular where their input straddles a block.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "mw_lexer/reader.h"
#include "mw_source/byte_stream.h"

namespace {

using lexer_test::consumed;
using lexer_test::open_memory;
using lexer_test::rest_of;

// The input is 2*kStreamBlock + 17 bytes, so reading it refills the buffer twice and stops part
// way into a third block. Each byte is peeked, checked against eof, and then taken, and both reads
// must match.
TEST(Stream, DeliversEveryByteAcrossBlockBoundariesThenStaysAtEnd) {
  std::string input;
  for (size_t i = 0; i < 2 * kStreamBlock + 17; ++i)
    input.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
  auto s = open_memory(input);
  for (size_t i = 0; i < input.size(); ++i) {
    ASSERT_EQ(stream_peek_char(s.get()), static_cast<unsigned char>(input[i])) << i;
    ASSERT_FALSE(s->eof) << i;
    ASSERT_EQ(stream_next_char(s.get()), static_cast<unsigned char>(input[i])) << i;
  }
  // The last byte has been delivered; only the next access finds the end.
  EXPECT_FALSE(s->eof);
  // eof turns true only here, when an access past the last byte returns -1. After that, next and
  // peek both keep returning -1, and failed stays false.
  EXPECT_EQ(stream_peek_char(s.get()), -1);
  EXPECT_TRUE(s->eof);
  EXPECT_EQ(stream_next_char(s.get()), -1);
  EXPECT_EQ(stream_peek_char(s.get()), -1);
  EXPECT_FALSE(s->failed);
  EXPECT_EQ(s->bytes_read, input.size());
}

TEST(Stream, SkipWsCrossesABlockAndStopsAtTheFirstOtherByte) {
  // The six white-space bytes straddle the boundary; bytes 0x80 and above
  // (0x85 and 0xA0 are spaces in some locales) never are.
  std::string input(kStreamBlock - 3, ' ');
  input += "\t\n\v\f\r \xA0x";
  auto s = open_memory(input);
  stream_skip_ws(s.get());
  EXPECT_EQ(stream_next_char(s.get()), 0xA0);
  EXPECT_EQ(stream_next_char(s.get()), 'x');

  // A stream that starts with 0x85 is not advanced at all: skip_ws leaves peek on that byte.
  auto t = open_memory("\x85 rest");
  stream_skip_ws(t.get());
  EXPECT_EQ(stream_peek_char(t.get()), 0x85);
}

// The callback receives the running total, not each block's size. For 2*kStreamBlock + 100 bytes
// it sees kStreamBlock, then 2*kStreamBlock, then 2*kStreamBlock + 100 after the short last block.
TEST(Stream, ReportsTheRunningByteCountAfterEveryBlock) {
  std::vector<uint64_t> seen;
  auto s = open_memory(std::string(2 * kStreamBlock + 100, 'a'));
  // A lambda with no captures converts to a plain function pointer, and the vector reaches it
  // through on_block_context as a void pointer.
  s->on_block = [](void *ctx, uint64_t n) {
    static_cast<std::vector<uint64_t> *>(ctx)->push_back(n);
  };
  s->on_block_context = &seen;
  rest_of(s.get());
  EXPECT_EQ(seen, (std::vector<uint64_t>{kStreamBlock, 2 * kStreamBlock, 2 * kStreamBlock + 100}));
}

// The source fills its first read with a whole block of 'x' and fails on the next. The stream
// still hands out that block, then sets both eof and failed, and the source's message stays
// readable through error().
TEST(Stream, ASourceErrorEndsTheStreamAndIsRemembered) {
  class failing_source final : public dump_source {
   public:
    int64_t read(void *buf, size_t n) override {
      if (calls_++ == 0) {
        memset(buf, 'x', n);
        return static_cast<int64_t>(n);
      }
      error_ = "disk on fire";
      return -1;
    }

   private:
    int calls_ = 0;
  };
  auto s = stream_open(std::make_unique<failing_source>());
  EXPECT_EQ(rest_of(s.get()).size(), kStreamBlock);
  EXPECT_TRUE(s->eof);
  EXPECT_TRUE(s->failed);
  EXPECT_EQ(s->source->error(), "disk on fire");
}

// One row of the read_ident table: the input, the output buffer size, the expected return value,
// the name written, and the bytes left unread.
struct ident_case {
  const char *name;
  std::string input;
  size_t out_size;
  int result;
  std::string ident;
  std::string rest;
};

TEST(ReadIdent, TableOfCases) {
  // A failed read returns -1. An empty quoted name "``" is consumed, while a byte that cannot
  // start a name is left in place. With an 8-byte buffer, 7 bytes are kept and the rest of the
  // name is still consumed.
  const ident_case cases[] = {
      {"back-quoted", "`page` rest", 64, 0, "page", " rest"},
      {"double-quoted", "\"page\"(", 64, 0, "page", "("},
      {"bare stops before other byte", "  page_id$9,x", 64, 0, "page_id$9", ",x"},
      {"bare stops at UTF-8", "na\xC3\xAFve", 64, 0, "na", "\xC3\xAFve"},
      {"quoted keeps any byte", "`a b,\xC3\xA9`x", 64, 0, "a b,\xC3\xA9", "x"},
      {"empty quoted is consumed", "`` x", 64, -1, "", " x"},
      {"no name consumes nothing", ",x", 64, -1, "", ",x"},
      {"end of input", "   ", 64, -1, "", ""},
      {"doubled back-quote ends the name", "`a``b`", 64, 0, "a", "`b`"},
      {"quoted cut, rest consumed", "`abcdefghijkl` z", 8, 0, "abcdefg", " z"},
      {"bare cut, rest consumed", "abcdefghijkl,z", 8, 0, "abcdefg", ",z"},
      {"unterminated quoted", "`abc", 64, 0, "abc", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto s = open_memory(c.input);
    // Pre-filling the buffer with 0x7f means that a missing terminator would leave 0x7f bytes in
    // c_str(), and the comparison would fail.
    std::string out(c.out_size, '\x7f');
    EXPECT_EQ(read_ident(s.get(), out.data(), out.size()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(std::string(out.c_str()), c.ident);
    }
    EXPECT_EQ(rest_of(s.get()), c.rest);
  }
}

// With padding kStreamBlock - 1, the opening back-quote is the first block's last byte. With
// kStreamBlock - 5, the boundary falls inside "rev_timestamp". With kStreamBlock, the back-quote
// starts the second block.
TEST(ReadIdent, NameStraddlingABlockIsReadWhole) {
  for (size_t pad : {kStreamBlock - 1, kStreamBlock - 5, kStreamBlock}) {
    SCOPED_TRACE(pad);
    auto s = open_memory(std::string(pad, ' ') + "`rev_timestamp` bare_name;");
    char out[64];
    ASSERT_EQ(read_ident(s.get(), out, sizeof out), 0);
    EXPECT_STREQ(out, "rev_timestamp");
    ASSERT_EQ(read_ident(s.get(), out, sizeof out), 0);
    EXPECT_STREQ(out, "bare_name");
    EXPECT_EQ(rest_of(s.get()), ";");
  }
}

struct skip_case {
  const char *name;
  std::string input;
  std::string rest;
};

// Inside single- or double-quoted literals, a backslash escapes the next byte and a doubled quote
// stays inside the literal. Back-quotes get no such treatment, so "`a;b`" stops at its inner
// semicolon. With no semicolon, the whole input is consumed.
TEST(SkipToSemicolon, IgnoresSemicolonsInsideLiterals) {
  const skip_case cases[] = {
      {"plain", "abc; rest", " rest"},
      {"single-quoted", "x='a;b'; rest", " rest"},
      {"double-quoted", "x=\"a;b\"; rest", " rest"},
      {"escaped quote", "'it\\';s'; rest", " rest"},
      {"doubled quote", "'it'';s'; rest", " rest"},
      {"escaped backslash closes", "'a\\\\'; rest", " rest"},
      {"other quote is ordinary", "\"a';b\"; rest", " rest"},
      {"doubled double quote", "\"a\"\";b\"; rest", " rest"},
      {"back-quotes are not literals", "`a;b`; rest", "b`; rest"},
      {"no semicolon", "abc 'def", ""},
      {"ends in a backslash", "'x\\", ""},
      {"empty literal", "'';x", "x"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto s = open_memory(c.input);
    skip_to_semicolon(s.get());
    EXPECT_EQ(rest_of(s.get()), c.rest);
  }
}

TEST(SkipToSemicolon, LiteralStraddlingABlockKeepsItsSemicolons) {
  // The literal starts k bytes before the boundary. With k = 3, the first block ends after "'a;"
  // and the escaped quote opens the next block; with k = 0, the opening quote does. For k of 63 to
  // 65, the whole input fits inside the first block.
  for (size_t k : {0, 1, 2, 3, 63, 64, 65}) {
    SCOPED_TRACE(k);
    // The literal's escaped quote and doubled quote lie k bytes around the
    // boundary.
    std::string input(kStreamBlock - k, 'x');
    input += "'a;\\';'';b;'; tail";
    auto s = open_memory(input);
    skip_to_semicolon(s.get());
    EXPECT_EQ(rest_of(s.get()), " tail");
  }
}

// The reference statement skipper: one byte at a time.
size_t reference_skip(const std::string &in) {
  // Returns the number of bytes consumed: up to and including the first semicolon outside a quoted
  // literal, or the whole input when there is none.
  size_t i = 0;
  while (i < in.size()) {
    char c = in[i++];
    if (c == ';') return i;
    if (c != '\'' && c != '"') continue;
    while (i < in.size()) {
      char d = in[i++];
      // A backslash skips the next byte even when it is the last one. i can then pass in.size(),
      // both loops end, and in.size() is returned.
      if (d == '\\') {
        ++i;
      } else if (d == c) {
        // In 'it'';s', the quote pair after "it" is stepped over and the literal ends only at the
        // final quote.
        if (i < in.size() && in[i] == c) {
          ++i;
        } else {
          break;
        }
      }
    }
  }
  return in.size();
}

TEST(SkipToSemicolon, AgreesWithAByteByByteReference) {
  std::mt19937 rng(20240301);
  // Backslash appears three times and the single quote twice, so escapes and quotes turn up more
  // often than plain bytes.
  const char alphabet[] = {'\\', '\\', '\\', '\'', '\'', '"', ';', 'a', 'b'};
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
  for (int round = 0; round < 600; ++round) {
    // Every third round has no padding. The others pad to kStreamBlock minus 0 to 129 bytes, so
    // the random part begins just before the boundary. Every fifth round allows up to 70000 random
    // bytes.
    const size_t pad = round % 3 == 0 ? 0 : kStreamBlock - (round % 130);
    std::uniform_int_distribution<size_t> len(0, round % 5 == 0 ? 70000 : 200);
    std::string input(pad, 'p');
    for (size_t n = len(rng); n > 0; --n) input.push_back(alphabet[pick(rng)]);
    auto s = open_memory(input);
    skip_to_semicolon(s.get());
    // The byte count taken from the stream must equal the reference count, so stopping one byte
    // early or late fails the round.
    ASSERT_EQ(consumed(*s), reference_skip(input)) << "round " << round;
  }
}

}  // namespace
