// The progress of a dump in parts is one count over all the parts' bytes,
// so that a percentage of their total size means what it says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mw_reader/read_parts.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// Pages first_page to first_page + pages - 1, with revision ids ten times the page id. Each page
// holds 200000 copies of one letter picked by the page number mod 26, so each part runs to over a
// megabyte and is read in many blocks.
std::string export_of(int first_page, int pages) {
  std::string xml = "<mediawiki version=\"0.11\"><siteinfo><dbname>w</dbname></siteinfo>\n";
  for (int p = first_page; p < first_page + pages; ++p)
    xml += "<page><title>P" + std::to_string(p) + "</title><ns>0</ns><id>" + std::to_string(p) +
           "</id><revision><id>" + std::to_string(p * 10) +
           "</id><timestamp>2020-01-01T00:00:00Z</timestamp><contributor><username>U"
           "</username></contributor><text>" +
           std::string(200000, 'a' + static_cast<char>(p % 26)) + "</text></revision></page>\n";
  return xml + "</mediawiki>\n";
}

TEST(DumpPartsProgress, CountsTheBytesOfAllPartsAsOne) {
  TempDir tmp;
  // The parts are given out of name order, holding pages 1 to 5, 6 to 10 and 11 to 15.
  const std::vector<std::string> parts = {tmp / "h2.xml", tmp / "h1.xml", tmp / "h3.xml"};
  uint64_t total = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string bytes = export_of(static_cast<int>(i) * 5 + 1, 5);
    testing_support::write_file(parts[i], bytes);
    total += bytes.size();
  }
  std::vector<uint64_t> seen;
  mw_lexer_hooks hooks;
  hooks.context = &seen;
  // A lambda with no capture converts to the plain function pointer the hook takes. Each call
  // records the running byte count.
  hooks.on_block = [](void *context, uint64_t bytes_read) {
    static_cast<std::vector<uint64_t> *>(context)->push_back(bytes_read);
  };
  unique_store store(mw_store_create(nullptr));
  mw_failure failure;
  ASSERT_EQ(mw_read_dump_parts(parts, store.get(), 0, &failure, &hooks), 0)
      << failure.user_message();
  EXPECT_EQ(store->rows_page, 15u);
  EXPECT_EQ(store->file_size, total);
  ASSERT_FALSE(seen.empty());
  // The count never falls between blocks, even where one part ends and the next begins. It ends at
  // the sum of all parts' sizes, so it does not restart for each part.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]) << i;
  EXPECT_EQ(seen.back(), total);
}

}  // namespace
