// The file the holdings are kept in between imports: what is written reads
// back as it was, and a file cut short or altered anywhere is refused, so
// that the reader falls back to the history rather than trust it.
#include "mw_plan/kept_holdings.h"
#include "mw_plan/branch_holdings.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>

#include <string>

namespace {

kept_holdings sample() {
  kept_holdings kept;
  kept.head = std::string(40, 'a');
  kept.notes_parent = std::string(40, 'b');
  kept.revisions = {1, 2, 7, 1000, 4000000000u};
  kept.revision_pages = {1, 1, 4, 0, 300};
  kept.page_paths = {{1, "Main_Page.wiki"},
                     {4, "Talk/a b.wiki"},
                     // Bytes a line-based reader would split at.
                     {9, "odd\nname\tx 12 .wiki"},
                     {300, "M/Ma/Mars_\xc3\xa9t\xc3\xa9.wiki"}};
  // Names with the bytes that end a line or a field elsewhere.
  kept.uploads = {"Logo.png@20240102000000", "Logo.png@20240103000000",
                  "a b\n12 c.jpg@20240104000000"};
  kept.upload_paths = {{"Logo.png", "File/Logo.png"}, {"a b\n12 c.jpg", "File/a b\n12 c.jpg"}};
  return kept;
}

void expect_same(const kept_holdings &a, const kept_holdings &b) {
  EXPECT_EQ(a.head, b.head);
  EXPECT_EQ(a.notes_parent, b.notes_parent);
  EXPECT_EQ(a.revisions, b.revisions);
  EXPECT_EQ(a.page_paths, b.page_paths);
  EXPECT_EQ(a.marks, b.marks);
  EXPECT_EQ(a.revision_pages, b.revision_pages);
  EXPECT_EQ(a.uploads, b.uploads);
  EXPECT_EQ(a.upload_paths, b.upload_paths);
  EXPECT_EQ(a.uploads_kept, b.uploads_kept);
}

TEST(KeptHoldings, ReadsBackWhatWasWritten) {
  const kept_holdings cases[] = {
      sample(),
      // A first import: no notes before it.
      [] {
        kept_holdings k = sample();
        k.notes_parent.clear();
        return k;
      }(),
      // Revisions committed without what revision deletion hid, or
      // without the text the dump lacked.
      [] {
        kept_holdings k = sample();
        k.marks = {{2, kLeftOutText | kLeftOutUser}, {1000, kMissingText}};
        return k;
      }(),
      // Written by a build that kept no revision's page: read as it is,
      // and the reader knows to ask the history.
      [] {
        kept_holdings k = sample();
        k.revision_pages.clear();
        k.marks = {{7, kMissingText}};
        return k;
      }(),
      // A branch whose notes name no revision yet.
      [] {
        kept_holdings k;
        k.head = std::string(40, 'c');
        return k;
      }(),
  };
  for (const kept_holdings &kept : cases) {
    kept_holdings read;
    ASSERT_TRUE(decode_kept_holdings(encode_kept_holdings(kept), &read));
    expect_same(read, kept);
  }
}

TEST(KeptHoldings, RefusesEveryTruncation) {
  const std::string whole = encode_kept_holdings(sample());
  for (size_t size = 0; size < whole.size(); ++size) {
    kept_holdings read = sample();
    read.revisions.clear();
    EXPECT_FALSE(decode_kept_holdings(std::string_view(whole).substr(0, size), &read))
        << "cut to " << size << " bytes";
    EXPECT_TRUE(read.revisions.empty()) << "a refused file changed the holdings";
  }
}

TEST(KeptHoldings, RefusesAnyByteAltered) {
  const std::string whole = encode_kept_holdings(sample());
  for (size_t at = 0; at < whole.size(); ++at) {
    std::string altered = whole;
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    kept_holdings read;
    EXPECT_FALSE(decode_kept_holdings(altered, &read)) << "byte " << at << " altered";
  }
  kept_holdings read;
  EXPECT_FALSE(decode_kept_holdings(whole + "x\n", &read)) << "bytes after the digest";
}

// The body with a sound digest line of its own.
std::string reseal(const std::string &body) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(body.data(), body.size(), digest, &size, EVP_sha256(), nullptr), 1);
  std::string line = "sha256 ";
  for (unsigned int i = 0; i < size; ++i) {
    char two[3];
    snprintf(two, sizeof two, "%02x", digest[i]);
    line += two;
  }
  return body + line + "\n";
}

// A file whose digest matches but whose body no encoder writes: the digest
// proves only that nothing was damaged, not that the writer was sound.
TEST(KeptHoldings, RefusesAMalformedBodyWithAMatchingDigest) {
  const std::string sound = encode_kept_holdings(sample());
  const std::string body = sound.substr(0, sound.rfind("sha256 "));
  kept_holdings read;
  ASSERT_TRUE(decode_kept_holdings(reseal(body), &read)) << "the test's digest is not the file's";
  struct bad_case {
    const char *what;
    std::string from, to;
  };
  const bad_case cases[] = {
      {"a path longer than its bytes", "14 Main_Page.wiki", "99 Main_Page.wiki"},
      {"pages out of order", "4 13 Talk/a b.wiki", "1 13 Talk/a b.wiki"},
      {"a head that is no object id", "head aaaa", "head zzzz"},
      {"more revisions than listed", "revisions 5", "revisions 6"},
      {"a revision listed twice", "revisions 5\n1\n1\n", "revisions 5\n1\n0\n"},
      {"fewer revision pages than revisions", "revision pages\n1\n", "revision pages\n"},
      {"revision pages under no heading", "revision pages\n", ""},
      {"more upload versions than listed", "uploads 3", "uploads 4"},
      {"upload versions out of order", "23 Logo.png@20240103000000", "23 Logo.png@20240101000000"},
      {"an upload name longer than its bytes", "8 Logo.png 13", "9 Logo.png 13"},
      {"upload paths under no heading", "upload paths 2\n", ""},
  };
  for (const bad_case &c : cases) {
    std::string changed = body;
    const size_t at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    changed.replace(at, c.from.size(), c.to);
    EXPECT_FALSE(decode_kept_holdings(reseal(changed), &read)) << c.what;
  }
}

// An older build's file ends before the uploads: it reads, and says that
// it kept none, so that the reader asks the history which the branch holds.
TEST(KeptHoldings, FileWithoutUploadsSaysItKeptNone) {
  const std::string sound = encode_kept_holdings(sample());
  const std::string older = reseal(sound.substr(0, sound.find("uploads ")));
  kept_holdings read;
  ASSERT_TRUE(decode_kept_holdings(older, &read));
  EXPECT_FALSE(read.uploads_kept);
  EXPECT_TRUE(read.uploads.empty());
  EXPECT_EQ(read.revisions, sample().revisions);
  ASSERT_TRUE(decode_kept_holdings(sound, &read));
  EXPECT_TRUE(read.uploads_kept);
}

}  // namespace
