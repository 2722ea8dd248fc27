// The SHA-1 of a file as MediaWiki's tables keep it, and the comparison of
// two such values.
#include "mw_files/content_digest.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/unique_fd.h"
#include "support/test_support.h"

namespace {

std::string byte_ramp(size_t copies) {
  std::string out;
  for (size_t c = 0; c < copies; ++c)
    for (int b = 0; b < 256; ++b) out += static_cast<char>(b);
  return out;
}

// Read through buffers smaller and larger than the file: the digest is the
// same whatever the blocks, digits are zero-padded to 31.
TEST(ContentDigest, FilesGiveTheirBase36Sha1WhateverTheBlockSize) {
  const struct {
    std::string bytes;
    const char *sha1;
  } cases[] = {
      {"", "phoiac9h4m842xq45sp7s6u21eteeq1"},
      {"abc", "jt72fo5t4yobf0qugwuczbwj07max7h"},
      {"x28", "0kz4jbh1wqaopyiltsi22ehv4s3ij41"},  // a leading zero
      {byte_ramp(400), "gah7e6i8wyoj6v6e8uaxg5uqilztfho"},
  };
  testing_support::TempDir dir;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sha1);
    testing_support::write_file(dir / "f", c.bytes);
    for (size_t block : {size_t{1}, size_t{7}, size_t{65536}}) {
      unique_fd fd(open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_TRUE(fd.valid());
      std::string buffer(block, '\0');
      std::string sha1;
      uint64_t size = 99;
      ASSERT_EQ(file_sha1_base36(fd.get(), buffer.data(), block, &sha1, &size), 0);
      EXPECT_EQ(sha1, c.sha1) << "block " << block;
      EXPECT_EQ(size, c.bytes.size());
    }
  }
}

TEST(ContentDigest, ReadErrorsAreReported) {
  // A directory opened for reading fails at read(): EISDIR.
  testing_support::TempDir dir;
  unique_fd fd(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  char buffer[16];
  std::string sha1;
  uint64_t size = 0;
  EXPECT_EQ(file_sha1_base36(fd.get(), buffer, sizeof buffer, &sha1, &size), EISDIR);
}

TEST(ContentDigest, Base36ValuesCompareAsNumbers) {
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"0kz4jbh1wqaopyiltsi22ehv4s3ij41", "0kz4jbh1wqaopyiltsi22ehv4s3ij41", true},
      {"0kz4jbh1wqaopyiltsi22ehv4s3ij41", "kz4jbh1wqaopyiltsi22ehv4s3ij41", true},
      {"JT72FO5T4YOBF0QUGWUCZBWJ07MAX7H", "jt72fo5t4yobf0qugwuczbwj07max7h", true},
      {"jt72fo5t4yobf0qugwuczbwj07max7h", "jt72fo5t4yobf0qugwuczbwj07max7i", false},
      {"jt72fo5t4yobf0qugwuczbwj07max7h", "jt72fo5t4yobf0qugwuczbwj07max7h0", false},
      {"", "0", true},
  };
  for (const auto &c : cases) EXPECT_EQ(same_base36(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

}  // namespace
