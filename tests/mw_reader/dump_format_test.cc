// Which reader a dump goes to, by its first bytes.
#include <gtest/gtest.h>

#include <string>

#include "mw_reader/dump_format.h"

namespace {

// Each case pairs a dump's first bytes with the reader it should go to. Only a root named exactly
// mediawiki makes an export, and it may follow a byte-order mark, whitespace and an XML
// declaration. Anything else goes to the SQL reader: empty input, a head cut short, a comment
// first, or an instruction that only starts like the declaration.
TEST(DumpFormat, AnExportIsToldByItsRootElementAfterWhatMayPrecedeIt) {
  struct {
    const char *name;
    std::string head;
    dump_format format;
  } cases[] = {
      {"bare root", "<mediawiki xmlns=\"x\">", dump_format::xml_export},
      {"root with no attribute", "<mediawiki>", dump_format::xml_export},
      {"declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mediawiki ",
       dump_format::xml_export},
      {"byte-order mark and space", "\xEF\xBB\xBF \r\n\t<?xml version=\"1.0\"?><mediawiki\n",
       dump_format::xml_export},
      {"empty root", "<mediawiki/>", dump_format::xml_export},
      {"another root", "<?xml version=\"1.0\"?><html>", dump_format::sql},
      {"a longer name", "<mediawikis>", dump_format::sql},
      {"cut in the root's name", "<mediawik", dump_format::sql},
      {"cut in the declaration", "<?xml version=\"1.0\"", dump_format::sql},
      {"a comment first", "<!-- x --><mediawiki>", dump_format::sql},
      {"mysqldump", "-- MySQL dump 10.13\n", dump_format::sql},
      {"empty", "", dump_format::sql},
      {"<?xml-stylesheet is no declaration", "<?xml-stylesheet?><mediawiki>", dump_format::sql},
  };
  for (const auto &c : cases) {
    // SCOPED_TRACE adds the case's name to any failure, so a failed expectation in the loop says
    // which head it was.
    SCOPED_TRACE(c.name);
    // The head's bytes are passed as uint8_t with their size, so the empty case asks about zero
    // bytes.
    EXPECT_EQ(detect_dump_format(reinterpret_cast<const uint8_t *>(c.head.data()), c.head.size()),
              c.format);
  }
}

}  // namespace
