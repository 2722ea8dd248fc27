// The XML reader over small exports of our own: what it keeps of each
// element, what it passes over, and how it stores what it keeps, read from
// memory in one block and in blocks of one byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "mw_source/byte_stream.h"
#include "mw_source/dump_reading.h"
#include "mw_store/store.h"
#include "mw_xml/xml_reader.h"
#include "support/revision_fields.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

const std::string kFixtures = std::string(TESSEL_TEST_FIXTURES) + "/xml/";

// Hands out its bytes `step` at a time: every token of the export then
// straddles a block boundary somewhere.
class trickle_source final : public dump_source {
 public:
  trickle_source(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  int64_t read(void *buf, size_t n) override {
    const size_t k = std::min({n, step_, bytes_.size() - at_});
    memcpy(buf, bytes_.data() + at_, k);
    at_ += k;
    return static_cast<int64_t>(k);
  }

 private:
  std::string bytes_;
  size_t step_;
  size_t at_ = 0;
};

class XmlReader : public ::testing::Test {
 protected:
  TempDir dir;
  dump_reading reading;  // of the last read

  unique_store read(const std::string &xml, int import_mode = 1, size_t step = 0) {
    unique_store store(mw_store_create((dir / "work").c_str()));
    reading = dump_reading();
    reading.path = "EXPORT";
    std::unique_ptr<dump_source> source =
        step == 0 ? memory_source(xml) : std::make_unique<trickle_source>(xml, step);
    auto stream = stream_open(std::move(source));
    mw_xml_read(stream.get(), store.get(), import_mode, &reading);
    return store;
  }

  static std::string text_of(const mw_store_t *store, uint32_t rev_id) {
    for (const mw_revision_t &rev : store->revisions) {
      if (rev.rev_id != rev_id) continue;
      uint64_t len = 0;
      text_buffer text = mw_store_read_revision_text(store, rev, &len);
      return text ? std::string(text.get(), len) : "<missing>";
    }
    return "<no revision>";
  }

  static const mw_revision_t *revision(const mw_store_t *store, uint32_t rev_id) {
    for (const mw_revision_t &rev : store->revisions)
      if (rev.rev_id == rev_id) return &rev;
    return nullptr;
  }
};

TEST_F(XmlReader, KeepsPagesRevisionsAndMainTextsOfTheCurrentFormat) {
  for (size_t step : {size_t{0}, size_t{1}, size_t{7}}) {
    SCOPED_TRACE("block size " + std::to_string(step));
    unique_store store = read(testing_support::read_file(kFixtures + "features-0.11.xml"), 1, step);
    ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
    EXPECT_EQ(reading.end, dump_reading::ending::clean);
    EXPECT_STREQ(store->generator, "MediaWiki 1.41.1");
    EXPECT_STREQ(store->mediawiki_version, "MediaWiki 1.41.1");

    ASSERT_EQ(store->pages.size(), 3u);
    EXPECT_EQ(store->pages[0].page_id, 1u);
    EXPECT_EQ(store->pages[0].namespace_id, 0);
    EXPECT_STREQ(store->pages[0].title, "Main_Page");
    // A namespace whose local name is the wiki's own, spaces and all.
    EXPECT_EQ(store->pages[1].namespace_id, 100);
    EXPECT_STREQ(store->pages[1].title, "Accueil_général");
    EXPECT_EQ(store->pages[2].namespace_id, 1);
    EXPECT_STREQ(store->pages[2].title, "Main_Page");

    ASSERT_EQ(store->revisions.size(), 7u);
    const mw_revision_t *first = revision(store.get(), 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->page_id, 1u);
    EXPECT_EQ(timestamp_of(store.get(), *first), "20040115085104");
    EXPECT_EQ(user_of(store.get(), *first), "Alice & Bob");
    EXPECT_EQ(comment_of(store.get(), *first), "<b> \"quoted\" 'x' \xC3\xA9\xF0\x9F\x8E\x89");
    EXPECT_EQ(first->deleted, kMinorEdit);  // <minor />, and nothing hidden
    EXPECT_EQ(text_of(store.get(), 10), "a <tag> &amp; \xE2\x98\xBA<raw> & ]]> end");

    const mw_revision_t *anonymous = revision(store.get(), 11);
    ASSERT_NE(anonymous, nullptr);
    EXPECT_EQ(user_of(store.get(), *anonymous), "192.0.2.7");
    EXPECT_EQ(comment_of(store.get(), *anonymous), "");
    EXPECT_EQ(text_of(store.get(), 11), "plain");

    // The main slot only: the aux slot's text, the unknown element's id and
    // text, and the upload's text are passed over.
    const mw_revision_t *slots = revision(store.get(), 20);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->page_id, 2u);
    EXPECT_EQ(user_of(store.get(), *slots), "Zoë");
    EXPECT_EQ(text_of(store.get(), 20), "main");
    EXPECT_EQ(revision(store.get(), 999), nullptr);
    EXPECT_EQ(revision(store.get(), 1), nullptr);  // the log item's id
  }
}

TEST_F(XmlReader, HiddenFieldsSetTheirDeletedBitsAndStubTextsAreMissing) {
  unique_store store = read(testing_support::read_file(kFixtures + "features-0.11.xml"));
  ASSERT_FALSE(reading.failure.failed());
  struct expectation {
    uint32_t rev_id;
    uint8_t deleted;
    const char *user;
    const char *text;
  } cases[] = {
      {30, kDeletedText | kDeletedComment | kDeletedUser, "MediaWiki User", "<missing>"},
      {31, 0, "Alice & Bob", "<missing>"},  // <text id="310" .../>
      {32, 0, "Alice & Bob", "<missing>"},  // <text location="tt:320" .../>
      {33, 0, "Alice & Bob", ""},           // an empty text is a text
  };
  for (const expectation &c : cases) {
    SCOPED_TRACE(c.rev_id);
    const mw_revision_t *rev = revision(store.get(), c.rev_id);
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(rev->deleted, c.deleted);
    EXPECT_EQ(user_of(store.get(), *rev), c.user);
    EXPECT_EQ(text_of(store.get(), c.rev_id), c.text);
  }
  EXPECT_EQ(comment_of(store.get(), *revision(store.get(), 30)), "");
}

TEST_F(XmlReader, InspectionCountsPagesRevisionsAndTextsWithoutRecords) {
  unique_store store = read(testing_support::read_file(kFixtures + "features-0.11.xml"), 0);
  ASSERT_FALSE(reading.failure.failed());
  EXPECT_EQ(store->rows_page, 3u);
  EXPECT_EQ(store->rows_revision, 7u);
  // Revisions 10, 11, 20 and 33 hold a text; 30 is hidden, 31 and 32 stubs.
  EXPECT_EQ(store->rows_text, 4u);
  EXPECT_EQ(store->rows_slots, 0u);
  EXPECT_TRUE(store->pages.empty());
  EXPECT_TRUE(store->revisions.empty());
  EXPECT_TRUE(store->texts.empty());
  EXPECT_EQ(store->spool_end, 0u) << "inspection must not spool";
}

TEST_F(XmlReader, OldFormatTakesTheNamespaceFromTheTitlesPrefix) {
  unique_store store = read(testing_support::read_file(kFixtures + "old-0.3.xml"));
  ASSERT_FALSE(reading.failure.failed());
  ASSERT_EQ(store->pages.size(), 2u);
  EXPECT_EQ(store->pages[0].namespace_id, 3);
  EXPECT_STREQ(store->pages[0].title, "Jo_Smith");
  // A prefix that names no namespace is part of a main-namespace title.
  EXPECT_EQ(store->pages[1].namespace_id, 0);
  EXPECT_STREQ(store->pages[1].title, "Nonexistent_prefix:Thing");
  EXPECT_EQ(text_of(store.get(), 50), "Hi Jo");
  EXPECT_EQ(user_of(store.get(), *revision(store.get(), 60)), "10.0.0.1");
}

// MediaWiki writes a text's carriage returns as they are stored; XML would
// read them as line feeds, and the page would differ from the database's.
TEST_F(XmlReader, CarriageReturnsInATextStayAsTheFileHasThem) {
  const std::string xml =
      "<mediawiki version=\"0.11\"><page><title>A</title><ns>0</ns><id>1</id>"
      "<revision><id>1</id><timestamp>2020-01-01T00:00:00Z</timestamp>"
      "<contributor><username>U</username></contributor>"
      "<comment>line\r\nend</comment>"
      "<text "
      "xml:space=\"preserve\">crlf\r\nlone\rlf\nref&#13;&#10;cdata<![CDATA[x\r\ny]]>\r\n</text>"
      "</revision></page></mediawiki>";
  for (size_t step : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
    SCOPED_TRACE("block size " + std::to_string(step));
    unique_store store = read(xml, 1, step);
    ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
    EXPECT_EQ(text_of(store.get(), 1), "crlf\r\nlone\rlf\nref\r\ncdatax\r\ny\r\n");
    ASSERT_EQ(store->revisions.size(), 1u);
    EXPECT_EQ(comment_of(store.get(), store->revisions[0]), "line\r\nend");
  }
}

struct broken_case {
  const char *name;
  std::string xml;
  dump_reading::ending end;
  const char *element;  // innermost element for a cut file
  const char *failure;  // part of the failure, "" for none
};

TEST_F(XmlReader, ACutFileIsToldFromMalformedAndFromWholeOnes) {
  const std::string whole = testing_support::read_file(kFixtures + "features-0.11.xml");
  const size_t in_text = whole.find("plain") + 2;
  const broken_case cases[] = {
      {"whole", whole, dump_reading::ending::clean, "", ""},
      {"cut inside a text", whole.substr(0, in_text), dump_reading::ending::in_element, "text", ""},
      {"cut between pages", whole.substr(0, whole.find("<page>", in_text)),
       dump_reading::ending::in_element, "mediawiki", ""},
      {"cut inside a skipped element", whole.substr(0, whole.find("<role>") + 3),
       dump_reading::ending::in_element, "revision", ""},
      {"mismatched tag", "<mediawiki><page><title>A</titel></page></mediawiki>",
       dump_reading::ending::clean, "", "EXPORT is not well-formed XML: mismatched tag at line 1"},
      {"text after the root", "<mediawiki></mediawiki><page/>", dump_reading::ending::clean, "",
       "EXPORT is not well-formed XML: junk after document element"},
      {"undefined entity", "<mediawiki><page><title>&nbsp;</title></page></mediawiki>",
       dump_reading::ending::clean, "", "undefined entity"},
  };
  for (const broken_case &c : cases) {
    // Expat holds back the last tokens of a block: where the blocks end
    // must not change what the end of the file says.
    for (size_t step : {size_t{0}, size_t{1}, size_t{4}, size_t{7}}) {
      SCOPED_TRACE(std::string(c.name) + ", block size " + std::to_string(step));
      unique_store store = read(c.xml, 1, step);
      EXPECT_EQ(reading.end, c.end);
      EXPECT_EQ(reading.end_table, c.element);
      if (c.failure[0] == '\0') {
        EXPECT_FALSE(reading.failure.failed()) << reading.failure.library_message();
      } else {
        EXPECT_NE(reading.failure.library_message().find(c.failure), std::string::npos)
            << reading.failure.library_message();
      }
    }
  }
}

// Entities that expand to entities, a billion times over: expat's limit on
// amplification refuses the document long before memory runs out.
TEST_F(XmlReader, EntityExpansionIsRefusedNotExpanded) {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE mediawiki [\n<!ENTITY a0 \"xxxxxxxxxx\">\n";
  for (int i = 1; i < 10; ++i) {
    xml += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&a" + std::to_string(i - 1) + ";";
    xml += "\">\n";
  }
  xml += "]>\n<mediawiki><page><title>&a9;</title><ns>0</ns><id>1</id></page></mediawiki>";
  unique_store store = read(xml);
  ASSERT_TRUE(reading.failure.failed());
  EXPECT_NE(reading.failure.library_message().find("not well-formed XML"), std::string::npos)
      << reading.failure.library_message();
}

// An external entity would make the reader open another file (or URL).
TEST_F(XmlReader, ExternalEntitiesAreNeverLoaded) {
  const std::string secret = dir / "secret.txt";
  testing_support::write_file(secret, "SECRET");
  const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE mediawiki [\n<!ENTITY x SYSTEM \"" +
                          secret +
                          "\">\n]>\n<mediawiki><page><title>T</title><ns>0</ns><id>1</id>"
                          "<revision><id>1</id><timestamp>2020-01-01T00:00:00Z</timestamp>"
                          "<text>&x;</text></revision></page></mediawiki>";
  unique_store store = read(xml);
  if (!reading.failure.failed()) {
    EXPECT_EQ(text_of(store.get(), 1), "");
  }
  EXPECT_EQ(text_of(store.get(), 1).find("SECRET"), std::string::npos);
}

}  // namespace
