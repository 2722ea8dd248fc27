// Texts read by the reader's own scan against the same exports read by
// expat alone: the records, the spooled texts, the failure with its line and
// column, and where a cut file ends must not differ, wherever the blocks of
// the input end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mw_source/byte_stream.h"
#include "mw_source/dump_reading.h"
#include "mw_store/store.h"
#include "mw_xml/xml_reader.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// Hands out its bytes in blocks ending at the given offsets, then `step`
// at a time (all at once for 0).
class block_source final : public dump_source {
 public:
  block_source(std::string bytes, std::vector<size_t> cuts, size_t step)
      : bytes_(std::move(bytes)), cuts_(std::move(cuts)), step_(step) {}
  int64_t read(void *buf, size_t n) override {
    size_t until = bytes_.size();
    while (next_cut_ < cuts_.size() && cuts_[next_cut_] <= at_) ++next_cut_;
    if (next_cut_ < cuts_.size())
      until = std::min(until, cuts_[next_cut_]);
    else if (step_ != 0)
      until = std::min(until, at_ + step_);
    const size_t k = std::min(n, until - at_);
    memcpy(buf, bytes_.data() + at_, k);
    at_ += k;
    return static_cast<int64_t>(k);
  }

 private:
  std::string bytes_;
  std::vector<size_t> cuts_;
  size_t step_;
  size_t at_ = 0;
  size_t next_cut_ = 0;
};

struct reading {
  std::string records;  // everything the store was told, as text
  uint64_t scanned = 0;
};

const char *ending_name(dump_reading::ending end) {
  switch (end) {
    case dump_reading::ending::clean: return "clean";
    case dump_reading::ending::in_element: return "cut";
    default: return "other";
  }
}

class ScannedTexts : public ::testing::Test {
 protected:
  TempDir dir;
  std::string work = dir / "work";

  reading read(const std::string &xml, xml_texts texts, int import_mode = 1,
               std::vector<size_t> cuts = {}, size_t step = 0) {
    unique_store store(mw_store_create(work.c_str()));
    dump_reading how;
    how.path = "EXPORT";
    auto stream = stream_open(std::make_unique<block_source>(xml, std::move(cuts), step));
    reading r;
    r.scanned = mw_xml_read(stream.get(), store.get(), import_mode, &how, texts);
    std::string &out = r.records;
    out += "failure: " + how.failure.library_message() + "\n";
    out += std::string("end: ") + ending_name(how.end) + " " + how.end_table + " " +
           std::to_string(how.end_offset) + "\n";
    out += "counts: " + std::to_string(store->rows_page) + " " +
           std::to_string(store->rows_revision) + " " + std::to_string(store->rows_text) + "\n";
    for (const auto &page : store->pages)
      out += "page " + std::to_string(page.page_id) + " " + std::to_string(page.namespace_id) +
             " " + page.title + "\n";
    for (const mw_revision_t &rev : store->revisions) {
      out += "revision " + std::to_string(rev.rev_id) + " " + std::to_string(rev.page_id) + " " +
             mw_store_timestamp(store.get(), rev).text + " [" + mw_store_user(store.get(), rev) +
             "] [" + mw_store_comment(store.get(), rev) + "] " + std::to_string(rev.deleted) +
             " text [";
      uint64_t len = 0;
      text_buffer text = mw_store_read_revision_text(store.get(), rev, &len);
      out += text ? std::string(text.get(), len) : "<missing>";
      out += "]\n";
    }
    return r;
  }
};

const char kSiteinfo[] =
    "<mediawiki xmlns=\"http://www.mediawiki.org/xml/export-0.11/\" version=\"0.11\">\n"
    "  <siteinfo><generator>MediaWiki 1.39.17</generator><namespaces>"
    "<namespace key=\"0\"/></namespaces></siteinfo>\n"
    "  <page>\n    <title>T</title><ns>0</ns><id>1</id>\n"
    "    <revision><id>5</id><timestamp>2020-01-01T00:00:00Z</timestamp>"
    "<contributor><username>U</username></contributor><comment>c</comment>\n      ";

// An export with one revision around `revision_rest` (what follows the
// comment in revision 5), and a revision after it whose plain text shows the
// reading went on as it should.
std::string export_with(const std::string &revision_rest, const std::string &prolog = "") {
  return prolog + kSiteinfo + revision_rest +
         "</revision>\n    <revision><id>6</id><timestamp>2020-01-02T00:00:00Z</timestamp>"
         "<contributor><ip>10.0.0.1</ip></contributor>\n"
         "      <text bytes=\"5\" xml:space=\"preserve\">after</text></revision>\n"
         "  </page>\n</mediawiki>\n";
}

// An ASCII document as UTF-16LE with a byte-order mark: expat reads it
// as such, the scan of UTF-8 must keep out of it.
std::string utf16le(const std::string &ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Where the body of the export's first text begins. Expat may put off a
// start tag that comes in pieces smaller than itself (and its body is then
// expat's), so readings that must take a text's body in small pieces hand
// over everything up to the body at once.
size_t after_first_text_tag(const std::string &xml) { return xml.find('>', xml.find("<text")) + 1; }

struct export_case {
  const char *name;
  std::string xml;
  uint64_t scanned;  // texts the scan reads
};

std::vector<export_case> well_formed_cases() {
  return {
      {"entities and references",
       export_with("<text bytes=\"9\" sha1=\"x\" xml:space=\"preserve\">a &lt;b&gt; &amp;amp; "
                   "&quot;&apos; &#233;&#x1F389; \xC3\xA9\xF0\x9F\x8E\x89 ]] ]></text>"),
       2},
      {"line ends as written", export_with("<text>crlf\r\nlone\rlf\n&#13;&#10;end\r</text>"), 2},
      {"CDATA in the text",
       export_with("<text>before\r\n<![CDATA[<raw> & \r\n]]]]><![CDATA[>]]>after &amp; more\r\n"
                   "</text>"),
       2},
      {"comment, instruction and element in the text",
       export_with("<text>a<!-- <text>x</text> -->b<?pi <text> ?>c<b>skipped</b>d</text>"), 2},
      {"entity of the DTD",
       export_with("<text>a &w; b</text>",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<!DOCTYPE mediawiki [<!ENTITY w \"wiki &#38;amp; more\">]>\n"),
       2},
      {"end tag with space", export_with("<text>x</text  \n >"), 2},
      {"quoted '>' in attributes", export_with("<text note='a>b' other=\"c'd>\">body</text>"), 2},
      {"empty element", export_with("<text bytes=\"0\"/>"), 1},
      {"empty body", export_with("<text></text>"), 2},
      {"hidden", export_with("<text bytes=\"3\" deleted=\"deleted\"/>"), 1},
      {"hidden, characters all the same", export_with("<text deleted=\"deleted\">gone</text>"), 2},
      {"stub by id", export_with("<text id=\"50\" bytes=\"3\"/>"), 1},
      {"stub with characters", export_with("<text location=\"tt:50\">held</text>"), 2},
      {"element whose name starts with text",
       export_with("<textual>not <text>a</text> text</textual><text>real</text>"), 2},
      {"other slot",
       export_with("<text>main</text><content><role>aux</role>"
                   "<text>aux body</text></content>"),
       2},
      {"text in a comment and a CDATA section of the revision",
       export_with("<!-- <text>fake</text> --><![CDATA[<text>]]><text>real</text>"), 2},
      {"comment whose fake tag quotes a real one",
       export_with("<!-- <text a=\" --><text>real</text><!-- \" -->"), 2},
      {"text in another namespace", export_with("<mw:text xmlns:mw=\"u\">x</mw:text>"), 1},
      {"line breaks in the start tag", export_with("<text\r\n  bytes='1'\n>z</text\n>"), 2},
      {"Latin-1 document",
       // Bytes that UTF-8 would read as other characters.
       export_with("<text>caf\xC3\xA9 &amp; cr\xC3\xA8me</text>",
                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"),
       0},
      {"two texts in one revision", export_with("<text>one</text><text>two</text>"), 3},
      {"UTF-16 document", utf16le(export_with("<text>x &amp; y</text>")), 0},
  };
}

// Every case, read by the scan in two blocks split at every offset, gives
// what expat alone gives; the scan reads the texts it should, however the
// blocks fall.
TEST_F(ScannedTexts, RecordsAreExpatsWhereverTheBlocksEnd) {
  for (const export_case &c : well_formed_cases()) {
    SCOPED_TRACE(c.name);
    const reading expected = read(c.xml, xml_texts::through_expat);
    EXPECT_NE(expected.records.find("text [after]"), std::string::npos) << expected.records;
    EXPECT_EQ(expected.scanned, 0u);
    const reading whole = read(c.xml, xml_texts::scanned);
    EXPECT_EQ(whole.records, expected.records);
    EXPECT_EQ(whole.scanned, c.scanned);
    for (size_t cut = 1; cut < c.xml.size(); ++cut) {
      const reading split = read(c.xml, xml_texts::scanned, 1, {cut});
      ASSERT_EQ(split.records, expected.records) << "split at " << cut;
      ASSERT_EQ(split.scanned, c.scanned) << "split at " << cut;
    }
    for (size_t step : {size_t{1}, size_t{4}, size_t{7}}) {
      const reading trickled = read(c.xml, xml_texts::scanned, 1, {}, step);
      EXPECT_EQ(trickled.records, expected.records) << "block size " << step;
      EXPECT_LE(trickled.scanned, c.scanned) << "block size " << step;
      // Every text tag whole in the first block, the rest a few bytes at a
      // time: bodies in small pieces, tokens cut again and again.
      const size_t cut = c.xml.rfind("<text") == std::string::npos
                             ? c.xml.size()
                             : c.xml.find('>', c.xml.rfind("<text")) + 1;
      const reading pieces = read(c.xml, xml_texts::scanned, 1, {cut}, step);
      EXPECT_EQ(pieces.records, expected.records) << "block size " << step << " from " << cut;
    }
    EXPECT_EQ(read(c.xml, xml_texts::scanned, 0).records,
              read(c.xml, xml_texts::through_expat, 0).records)
        << "inspection";
  }
}

// What expat refuses inside a text, the scan leaves to it: the same
// message, at the same line and column, the lines and characters of the
// scanned part counted in. So are faults after a text, on its last line.
TEST_F(ScannedTexts, MalformedTextsFailAsExpatSaysAtTheSamePlace) {
  const export_case cases[] = {
      {"control byte", export_with("<text>line\n\xC3\xA9 bad \x01 byte</text>"), 1},
      {"invalid reference", export_with("<text>one\r\ntwo\r\xF0\x9F\x8E\x89 &#1; x</text>"), 1},
      {"surrogate reference", export_with("<text>\n\n&#xD800;</text>"), 1},
      {"undefined entity", export_with("<text>a\nb &undefined; c</text>"), 1},
      {"]]> in content", export_with("<text>a\nb ]]> c</text>"), 1},
      {"byte that is no UTF-8", export_with("<text>a\nb\xFF c</text>"), 1},
      {"U+FFFE", export_with("<text>a \xEF\xBF\xBE</text>"), 1},
      {"mismatched end tag", export_with("<text>x\ny</textual>"), 1},
      {"fault after a text, same line",
       export_with("<text>multi\nline \xC3\xA9</text><bad></revision>"), 1},
      {"fault after texts on one line",
       export_with("<text>ab</text><text>\xC3\xA9\xC3\xA9</text><text>c\nd</text>"
                   "<text>e</text></mismatch>"),
       4},
      {"fault lines after a text", export_with("<text>a\nb\nc</text>\n\n  <x></y>"), 1},
      {"fault in a text after a CDATA section",
       export_with("<text>a\n<![CDATA[b\nc]]>d\x02</text>"), 1},
  };
  for (const export_case &c : cases) {
    SCOPED_TRACE(c.name);
    const reading expected = read(c.xml, xml_texts::through_expat);
    ASSERT_NE(expected.records.find("failure: EXPORT is not well-formed XML: "), std::string::npos)
        << expected.records;
    const reading whole = read(c.xml, xml_texts::scanned);
    EXPECT_EQ(whole.records, expected.records);
    EXPECT_EQ(whole.scanned, c.scanned);
    for (size_t cut = 1; cut < c.xml.size(); ++cut)
      ASSERT_EQ(read(c.xml, xml_texts::scanned, 1, {cut}).records, expected.records)
          << "split at " << cut;
    EXPECT_EQ(read(c.xml, xml_texts::scanned, 1, {}, 1).records, expected.records);
    const reading pieces = read(c.xml, xml_texts::scanned, 1, {after_first_text_tag(c.xml)}, 1);
    EXPECT_EQ(pieces.records, expected.records) << "a byte at a time from the first body";
    EXPECT_GE(pieces.scanned, 1u);
  }
}

// A file cut anywhere, inside a text, a token of a text or its end tag, ends
// where expat alone says and as it says.
TEST_F(ScannedTexts, AFileCutAnywhereEndsAsWithExpatAlone) {
  const std::string xml =
      export_with("<text bytes=\"20\">x &amp; &#x263A; \xE2\x98\xBA\r\n]]<![CDATA[c]]>y</text>");
  for (size_t length = 0; length <= xml.size(); ++length) {
    const std::string cut = xml.substr(0, length);
    const reading expected = read(cut, xml_texts::through_expat);
    ASSERT_EQ(read(cut, xml_texts::scanned).records, expected.records) << "cut at " << length;
    ASSERT_EQ(read(cut, xml_texts::scanned, 1, {}, 3).records, expected.records)
        << "cut at " << length << ", block size 3";
    ASSERT_EQ(read(cut, xml_texts::scanned, 1, {after_first_text_tag(xml)}, 1).records,
              expected.records)
        << "cut at " << length << ", a byte at a time from the first body";
    ASSERT_EQ(read(cut, xml_texts::scanned, 0).records,
              read(cut, xml_texts::through_expat, 0).records)
        << "inspection cut at " << length;
  }
}

// Texts longer than a block, with tokens cut at block ends: read whole, a
// few bytes at a time, and in blocks of an odd size; with what expat must
// read, or refuses, blocks after the text began.
TEST_F(ScannedTexts, TextsLongerThanABlockAreReadAsByExpat) {
  std::string body;
  for (int i = 0; body.size() < 3 * kStreamBlock; ++i)
    body += "line " + std::to_string(i) + " &amp; \xC3\xA9\xF0\x9F\x8E\x89 &#x263A; ]]\r\n";
  const struct {
    const char *name;
    std::string tail;  // after the long body, inside the text
    bool fails;
  } cases[] = {
      {"plain", "", false},
      {"CDATA late in the text", "x<![CDATA[ <&> ]]>\r\ny", false},
      {"control byte late in the text", "ab \xC3\xA9\x01", true},
      {"mismatched end late in the text", "ab</textual>", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = export_with("<text>" + body + c.tail + "</text>");
    const reading expected = read(xml, xml_texts::through_expat);
    EXPECT_EQ(expected.records.find("failure: EXPORT is not well-formed") == 0, c.fails)
        << expected.records.substr(0, 200);
    for (size_t step : {size_t{0}, size_t{7}, size_t{4093}}) {
      const reading r = read(xml, xml_texts::scanned, 1, {after_first_text_tag(xml)}, step);
      EXPECT_EQ(r.records, expected.records) << "block size " << step;
      EXPECT_GE(r.scanned, 1u) << "block size " << step;
    }
    const reading whole = read(xml, xml_texts::scanned);
    EXPECT_EQ(whole.records, expected.records);
    EXPECT_EQ(whole.scanned, c.fails ? 1u : 2u);
  }
}

// A text that cannot be spooled stops the reading with the spool's failure,
// whichever path its characters took.
TEST_F(ScannedTexts, ASpoolThatCannotBeWrittenStopsTheReading) {
  testing_support::write_file(dir / "file", "x");
  work = dir / "file/work";  // a file stands where the directory would be
  const std::string xml = export_with("<text>one &amp; two</text>");
  const reading expected = read(xml, xml_texts::through_expat);
  EXPECT_EQ(expected.records.find("failure: Cannot write "), 0u) << expected.records;
  EXPECT_EQ(expected.records.find("revision 6"), std::string::npos) << expected.records;
  for (size_t step : {size_t{0}, size_t{1}}) {
    const reading r = read(xml, xml_texts::scanned, 1, {after_first_text_tag(xml)}, step);
    EXPECT_EQ(r.records, expected.records) << "block size " << step;
    EXPECT_EQ(r.scanned, 1u);
  }
}

}  // namespace
