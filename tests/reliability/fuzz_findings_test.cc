// Inputs the fuzzers found, each pinned by what the reader must make of it.
#include <gtest/gtest.h>

#include <string>

#include "mw_reader/dump_loading.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// A revision of an export holding two <text> elements (one element cut out
// between two revisions): two different texts of one revision, of which
// tessel cannot tell the right one, so the dump is refused naming it
// rather than imported with either.
TEST(FuzzFindings, RevisionWithTwoTextElementsIsRefusedNamingIt) {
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
  EXPECT_EQ(load_dump(input, store.get(), &failure), load_outcome::refused);
  EXPECT_NE(failure.library_message().find("text 5 has two different rows"), std::string::npos)
      << failure.library_message();
}

}  // namespace
