// Upload contents in the spool: filed by version, read back through the
// spool's path, and the SHA-1 written as MediaWiki writes it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// Builds an upload record with only a name and a fixed 14-digit timestamp; the other fields keep
// their defaults.
upload_fields version(const char *name) {
  upload_fields fields;
  fields.name = name;
  fields.timestamp = "20230301100000";
  return fields;
}

// The 20-byte digest is written in base 36, zero-padded to 31 digits. A digest of 36 becomes "10"
// with 29 leading zeros, and the all-0xff digest fills all 31 digits.
TEST(UploadContents, SHA1InBase36HasThirtyOneDigits) {
  const struct {
    unsigned char digest[20];
    const char *base36;
  } cases[] = {
      {{}, "0000000000000000000000000000000"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 36},
       "0000000000000000000000000000010"},
      // SHA-1 of "", as MediaWiki stores it for an empty file.
      {{0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b, 0x0d, 0x32, 0x55,
        0xbf, 0xef, 0x95, 0x60, 0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09},
       "phoiac9h4m842xq45sp7s6u21eteeq1"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
       "twj4yidkw7a8pn4g709kzmfoaol3x8f"},
  };
  for (const auto &c : cases) EXPECT_EQ(sha1_base36(c.digest), c.base36);
}

TEST(UploadContents, StretchesAreReadBackThroughTheSpoolsPathBesideTexts) {
  TempDir dir;
  unique_store store(mw_store_create((dir / "work").c_str()));
  // The 6-byte text comes first, so the first contents start at spool offset 6.
  ASSERT_EQ(mw_store_add_text(store.get(), 7, "a text", 6), 0);
  const std::string first("first \0 file", 12), second = "second";
  mw_text_ref_t stretches[2];
  const std::string *bytes[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    // Each contents is written in two pieces, its first 3 bytes and then the rest. The first is 12
    // bytes with an embedded NUL.
    ASSERT_EQ(mw_store_begin_contents(store.get()), 0);
    ASSERT_EQ(mw_store_append_contents(store.get(), bytes[i]->data(), 3), 0);
    ASSERT_EQ(mw_store_append_contents(store.get(), bytes[i]->data() + 3, bytes[i]->size() - 3), 0);
    ASSERT_EQ(mw_store_end_contents(store.get(), &stretches[i]), 0);
  }
  for (const char *name : {"A.png", "B.png", "C.png"})
    ASSERT_EQ(mw_store_add_upload(store.get(), version(name)), 0);
  ASSERT_EQ(mw_store_file_contents(store.get(), 0, stretches[0], upload_fault::none), 0);
  // Record 2 is filed with a SHA-1 fault. Filing record 1 after 2 is refused, and so is record 3,
  // which does not exist.
  ASSERT_EQ(mw_store_file_contents(store.get(), 2, stretches[1], upload_fault::sha1_differs), 0);
  // Filed out of order, or under no record: refused.
  EXPECT_EQ(mw_store_file_contents(store.get(), 1, stretches[1], upload_fault::none), -1);
  EXPECT_EQ(mw_store_file_contents(store.get(), 3, stretches[1], upload_fault::none), -1);

  std::vector<upload_bytes> where;
  std::vector<upload_problem> problems;
  // Each record gets one location. Record 0 points into the spool at offset 6 for 12 bytes. Record
  // 2, filed with a fault, and record 1, never filed, have no path.
  ASSERT_EQ(mw_store_upload_bytes(store.get(), &where, &problems), 0);
  ASSERT_EQ(where.size(), 3u);
  EXPECT_EQ(where[0].path, store->text_path);
  EXPECT_EQ(where[0].offset, 6u);
  EXPECT_EQ(where[0].size, first.size());
  // Reads the bytes straight from the file to show that path, offset and size find them.
  std::ifstream in(where[0].path, std::ios::binary);
  std::string back(where[0].size, '\0');
  in.seekg(static_cast<std::streamoff>(where[0].offset));
  in.read(back.data(), static_cast<std::streamsize>(back.size()));
  EXPECT_EQ(back, first);
  EXPECT_TRUE(where[1].path.empty());
  EXPECT_TRUE(where[2].path.empty());
  // Only record 2 yields a problem, of kind different, and its text mentions SHA-1.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].position, 2u);
  EXPECT_EQ(problems[0].what, upload_problem::kind::different);
  EXPECT_NE(problems[0].why.find("SHA-1"), std::string::npos) << problems[0].why;
  // The text is where it was.
  uint64_t len = 0;
  text_buffer text = mw_store_read_text(store.get(), 7, &len);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text.get(), len), "a text");
}

TEST(UploadContents, ContentsWaitForAnOpenText) {
  TempDir dir;
  unique_store store(mw_store_create((dir / "work").c_str()));
  // While a text is open, beginning or appending contents is refused.
  ASSERT_EQ(mw_store_begin_text(store.get(), 1), 0);
  EXPECT_EQ(mw_store_begin_contents(store.get()), -1);
  EXPECT_EQ(mw_store_append_contents(store.get(), "x", 1), -1);
  ASSERT_EQ(mw_store_end_text(store.get()), 0);
  EXPECT_EQ(mw_store_begin_contents(nullptr), -1);
  std::vector<upload_bytes> where;
  // A null store is refused by both begin_contents and upload_bytes.
  EXPECT_EQ(mw_store_upload_bytes(nullptr, &where, nullptr), -1);
}

}  // namespace
