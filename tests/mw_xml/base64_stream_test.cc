// The streaming base64 decoder: pieces cut anywhere decode as the whole
// does, and what is no base64 is refused rather than taken for its end.
#include "mw_xml/base64_stream.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// OpenSSL's encoding, wrapped as MediaWiki's export wraps it.
std::string encoded(const std::string &bytes, const char *line_end) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                reinterpret_cast<const unsigned char *>(bytes.data()),
                                static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(n));
  std::string wrapped;
  for (size_t at = 0; at < text.size(); at += 76) wrapped += text.substr(at, 76) + line_end;
  return wrapped;
}

// Decodes text handed over `piece` characters at a time; "<refused>" when
// the decoder refuses it.
std::string decoded(const std::string &text, size_t piece) {
  base64_stream stream;
  std::string out;
  for (size_t at = 0; at < text.size(); at += piece) {
    const size_t len = std::min(piece, text.size() - at);
    std::vector<uint8_t> buf(base64_stream::max_decoded(len));
    const int64_t got = stream.decode(text.data() + at, len, buf.data());
    if (got < 0) return "<refused>";
    out.append(reinterpret_cast<const char *>(buf.data()), static_cast<size_t>(got));
  }
  uint8_t tail[3];
  const int64_t got = stream.finish(tail);
  if (got < 0) return "<refused>";
  out.append(reinterpret_cast<const char *>(tail), static_cast<size_t>(got));
  return out;
}

TEST(Base64Stream, PiecesCutAnywhereDecodeToTheBytes) {
  std::mt19937 random(22);
  for (size_t size : {0, 1, 2, 3, 4, 5, 56, 57, 58, 1000}) {
    std::string bytes(size, '\0');
    for (char &c : bytes) c = static_cast<char>(random());
    for (const char *line_end : {"\n", "\r\n", ""}) {
      const std::string text = encoded(bytes, line_end);
      for (size_t piece : {1, 2, 3, 5, 7, 76, 4096}) {
        SCOPED_TRACE(std::to_string(size) + " bytes, pieces of " + std::to_string(piece));
        EXPECT_EQ(decoded(text, piece), bytes);
      }
    }
  }
}

TEST(Base64Stream, WhatIsNoBase64IsRefused) {
  const struct {
    const char *text;
    const char *bytes;  // "<refused>" when refused
  } cases[] = {
      {"aGVsbG8=", "hello"},
      {" aGVs\tbG8=\r\n ", "hello"},
      {"aGVsbG8", "hello"},  // the last group's padding left out
      {"aGVsbA", "hell"},
      {"aGVsbA==", "hell"},
      {"aGVs-bG8=", "<refused>"},  // a PEM decoder would stop at '-', silently
      {"aGVsbG8=aGVs", "<refused>"},
      {"aGVsbA=", "<refused>"},
      {"aGVsbG8==", "<refused>"},
      {"aGVsb", "<refused>"},
      {"=", "<refused>"},
      {"aGVs\xC3\xA9", "<refused>"},
  };
  for (const auto &c : cases) {
    for (size_t piece : {1, 3, 64}) {
      SCOPED_TRACE(std::string(c.text) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(decoded(c.text, piece), c.bytes);
    }
  }
}

}  // namespace
