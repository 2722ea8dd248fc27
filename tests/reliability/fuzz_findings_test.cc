// Inputs the fuzzers found, each pinned by what the reader must make of it.
#include <gtest/gtest.h>

#include <string>

#include "mw_reader/dump_loading.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// A revision of an export holding two <text> elements (one element cut out
// between two revisions): both are spooled, the revision keeps its first,
// the next revision its own, and nothing is counted twice.
TEST(FuzzFindings, RevisionWithTwoTextElementsKeepsItsFirst) {
  TempDir tmp;
  const std::string path = tmp / "two-texts.xml";
  testing_support::write_file(
      path,
      "<mediawiki xmlns=\"http://www.mediawiki.org/xml/export-0.11/\" version=\"0.11\">\n"
      "<page><title>Alpha</title><ns>0</ns><id>1</id>\n"
      "<revision><id>5</id><timestamp>2006-01-01T10:00:00Z</timestamp>\n"
      "<contributor><username>Ann</username></contributor>\n"
      "<text xml:space=\"preserve\">first</text>\n"
      "<contributor><username>Bob</username></contributor>\n"
      "<text xml:space=\"preserve\">second</text></revision>\n"
      "<revision><id>6</id><timestamp>2006-01-02T10:00:00Z</timestamp>\n"
      "<contributor><username>Cy</username></contributor>\n"
      "<text xml:space=\"preserve\">third</text></revision>\n"
      "</page></mediawiki>\n");
  unique_store store(mw_store_create((tmp / "work").c_str()));
  mw_failure failure;
  dump_input input;
  input.path = path.c_str();
  ASSERT_EQ(load_dump(input, store.get(), &failure), load_outcome::loaded)
      << failure.library_message();
  EXPECT_EQ(store->rows_page, 1u);
  EXPECT_EQ(store->rows_revision, 2u);
  ASSERT_EQ(store->revisions.size(), 2u);
  const char *expected[] = {"first", "third"};
  for (size_t i = 0; i < 2; ++i) {
    uint64_t length = 0;
    text_buffer text = mw_store_read_revision_text(store.get(), store->revisions[i], &length);
    ASSERT_TRUE(text) << i;
    EXPECT_EQ(std::string(text.get(), length), expected[i]);
  }
}

}  // namespace
