// The XML reader over small exports of our own: what it keeps of each
// element, what it passes over, and how it stores what it keeps, read from
// memory in one block and in blocks of one byte.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <yyjson.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mw_source/byte_stream.h"
#include "mw_source/dump_reading.h"
#include "mw_store/store.h"
#include "mw_xml/xml_reader.h"
#include "support/revision_fields.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// Fixture files are named by appending their bare file name to this, so the trailing slash is
// needed.
const std::string kFixtures = std::string(TESSEL_TEST_FIXTURES) + "/xml/";

// Hands out its bytes `step` at a time: every token of the export then
// straddles a block boundary somewhere.
class trickle_source final : public dump_source {
 public:
  // The fixture builds one only for a nonzero step; with a step of 0 every read would hand out
  // nothing.
  trickle_source(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  // Each call hands out the smallest of the caller's room, the step and the bytes left, and 0 once
  // at_ reaches the end. For example, 10 bytes at step 7 with n of 4096 go out as 7, then 3, then
  // 0.
  int64_t read(void *buf, size_t n) override {
    const size_t k = std::min({n, step_, bytes_.size() - at_});
    memcpy(buf, bytes_.data() + at_, k);
    at_ += k;
    return static_cast<int64_t>(k);
  }

 private:
  std::string bytes_;
  size_t step_;
  // The read position into bytes_. It only moves forward.
  size_t at_ = 0;
};

// Each test gets its own temporary directory. reading is overwritten by every call to read(), so
// checks on it must follow the read they mean.
class XmlReader : public ::testing::Test {
 protected:
  TempDir dir;
  dump_reading reading;  // of the last read

  // Builds a new store under dir/work and reads xml into it. A step of 0 passes the whole export
  // as one memory source; any other step trickles it out. Tests use import_mode 1 to import and 0
  // for inspection, which counts rows without keeping records. The outcome lands in reading.
  unique_store read(const std::string &xml, int import_mode = 1, size_t step = 0) {
    unique_store store(mw_store_create((dir / "work").c_str()));
    // Cleared so that a failure or ending from an earlier read in the same test cannot show
    // through.
    reading = dump_reading();
    // Failure messages begin with this path, which is why the tests look for "EXPORT is not
    // well-formed XML" and "EXPORT: the contents of ...".
    reading.path = "EXPORT";
    std::unique_ptr<dump_source> source =
        step == 0 ? memory_source(xml) : std::make_unique<trickle_source>(xml, step);
    auto stream = stream_open(std::move(source));
    mw_xml_read(stream.get(), store.get(), import_mode, &reading);
    return store;
  }

  // Returns the first revision with rev_id. It gives "<missing>" when the store returns no text
  // buffer, as for stubs and hidden texts, and "<no revision>" when no revision has that id. An
  // empty text therefore comes back as "" and stays distinct from a missing one.
  static std::string text_of(const mw_store_t *store, uint32_t rev_id) {
    for (const mw_revision_t &rev : store->revisions) {
      if (rev.rev_id != rev_id) continue;
      uint64_t len = 0;
      text_buffer text = mw_store_read_revision_text(store, rev, &len);
      return text ? std::string(text.get(), len) : "<missing>";
    }
    return "<no revision>";
  }

  // Points into store->revisions, so the pointer holds only while that vector is unchanged. It
  // returns nullptr when the id is absent.
  static const mw_revision_t *revision(const mw_store_t *store, uint32_t rev_id) {
    for (const mw_revision_t &rev : store->revisions)
      if (rev.rev_id == rev_id) return &rev;
    return nullptr;
  }
};

TEST_F(XmlReader, KeepsPagesRevisionsAndMainTextsOfTheCurrentFormat) {
  // Blocks of 1 and 7 bytes cut every tag, entity and multibyte character somewhere, and the store
  // must still come out as it does from one block.
  for (size_t step : {size_t{0}, size_t{1}, size_t{7}}) {
    SCOPED_TRACE("block size " + std::to_string(step));
    unique_store store = read(testing_support::read_file(kFixtures + "features-0.11.xml"), 1, step);
    // ASSERT rather than EXPECT, so that the indexing below never runs on a failed read.
    ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
    EXPECT_EQ(reading.end, dump_reading::ending::clean);
    EXPECT_STREQ(store->generator, "MediaWiki 1.41.1");
    EXPECT_STREQ(store->mediawiki_version, "MediaWiki 1.41.1");

    // Checked before pages[0] to pages[2] are indexed.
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
    // The deleted field carries the minor-edit flag beside the hidden-field bits. Only that flag
    // is set here.
    EXPECT_EQ(first->deleted, kMinorEdit);  // <minor />, and nothing hidden
    // The expected text holds '<', '&' and "]]>" as plain characters, so whatever escapes the
    // fixture used for them must have been decoded exactly once.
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
    // 999 and 1 belong to elements the reader passes over, so no revision may carry those ids.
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
  // Each revision is found before it is dereferenced. An ASSERT failure ends the whole test, not
  // just this case.
  for (const expectation &c : cases) {
    SCOPED_TRACE(c.rev_id);
    const mw_revision_t *rev = revision(store.get(), c.rev_id);
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(rev->deleted, c.deleted);
    EXPECT_EQ(user_of(store.get(), *rev), c.user);
    EXPECT_EQ(text_of(store.get(), c.rev_id), c.text);
  }
  // Revision 30's comment is hidden, and a hidden comment reads back as empty.
  EXPECT_EQ(comment_of(store.get(), *revision(store.get(), 30)), "");
}

TEST_F(XmlReader, InspectionCountsPagesRevisionsAndTextsWithoutRecords) {
  // Mode 0 is inspection: it fills only the row counters.
  unique_store store = read(testing_support::read_file(kFixtures + "features-0.11.xml"), 0);
  ASSERT_FALSE(reading.failure.failed());
  EXPECT_EQ(store->rows_page, 3u);
  EXPECT_EQ(store->rows_revision, 7u);
  // Revisions 10, 11, 20 and 33 hold a text; 30 is hidden, 31 and 32 stubs.
  EXPECT_EQ(store->rows_text, 4u);
  // The reader counts no slot rows, even though the fixture has a revision with more than one
  // slot.
  EXPECT_EQ(store->rows_slots, 0u);
  EXPECT_TRUE(store->pages.empty());
  EXPECT_TRUE(store->revisions.empty());
  EXPECT_TRUE(store->texts.empty());
  // A nonzero spool end would mean bytes were written during inspection.
  EXPECT_EQ(store->spool_end, 0u) << "inspection must not spool";
}

TEST_F(XmlReader, OldFormatTakesTheNamespaceFromTheTitlesPrefix) {
  unique_store store = read(testing_support::read_file(kFixtures + "old-0.3.xml"));
  ASSERT_FALSE(reading.failure.failed());
  ASSERT_EQ(store->pages.size(), 2u);
  // Namespace 3 comes from the title's prefix, and the title keeps only what follows it.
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
  // Carriage returns are written four ways here: raw in the text, as CR LF, as character
  // references, and inside CDATA. The comment carries a raw CR LF too.
  const std::string xml =
      "<mediawiki version=\"0.11\"><page><title>A</title><ns>0</ns><id>1</id>"
      "<revision><id>1</id><timestamp>2020-01-01T00:00:00Z</timestamp>"
      "<contributor><username>U</username></contributor>"
      "<comment>line\r\nend</comment>"
      "<text "
      "xml:space=\"preserve\">crlf\r\nlone\rlf\nref&#13;&#10;cdata<![CDATA[x\r\ny]]>\r\n</text>"
      "</revision></page></mediawiki>";
  // Blocks of 1, 2 and 3 bytes split each CR LF pair, and each reference, at every offset.
  for (size_t step : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
    SCOPED_TRACE("block size " + std::to_string(step));
    unique_store store = read(xml, 1, step);
    ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
    // Every CR survives. "&#13;&#10;" gives CR LF, and the CDATA section keeps its own CR LF.
    EXPECT_EQ(text_of(store.get(), 1), "crlf\r\nlone\rlf\nref\r\ncdatax\r\ny\r\n");
    ASSERT_EQ(store->revisions.size(), 1u);
    EXPECT_EQ(comment_of(store.get(), store->revisions[0]), "line\r\nend");
  }
}

// end and element describe where the file stopped. failure is matched as a substring of the
// library message.
struct broken_case {
  const char *name;
  std::string xml;
  dump_reading::ending end;
  const char *element;  // innermost element for a cut file
  const char *failure;  // part of the failure, "" for none
};

TEST_F(XmlReader, ACutFileIsToldFromMalformedAndFromWholeOnes) {
  const std::string whole = testing_support::read_file(kFixtures + "features-0.11.xml");
  // The offset is two bytes into "plain", revision 11's text, so the cut leaves an open <text>
  // element.
  const size_t in_text = whole.find("plain") + 2;
  // "cut inside a skipped element" stops at "<ro" of "<role>", so the innermost element the reader
  // tracks is revision. The malformed cases end clean and carry a failure instead.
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
      // The ending and innermost element must agree at every block size. A cut file is an ending,
      // not a failure.
      EXPECT_EQ(reading.end, c.end);
      EXPECT_EQ(reading.end_table, c.element);
      // An empty failure string means the read must not fail.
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
  // a0 is 10 characters, and each a1 to a9 is ten references to the one before it. So a1 expands
  // to 100 characters, and a9 to 10^10.
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE mediawiki [\n<!ENTITY a0 \"xxxxxxxxxx\">\n";
  for (int i = 1; i < 10; ++i) {
    xml += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&a" + std::to_string(i - 1) + ";";
    xml += "\">\n";
  }
  // The title references a9, forcing the full expansion if nothing stops it.
  xml += "]>\n<mediawiki><page><title>&a9;</title><ns>0</ns><id>1</id></page></mediawiki>";
  unique_store store = read(xml);
  ASSERT_TRUE(reading.failure.failed());
  EXPECT_NE(reading.failure.library_message().find("not well-formed XML"), std::string::npos)
      << reading.failure.library_message();
}

// An external entity would make the reader open another file (or URL).
TEST_F(XmlReader, ExternalEntitiesAreNeverLoaded) {
  // The file lives in the test's temporary directory, so its path is known and exists.
  const std::string secret = dir / "secret.txt";
  testing_support::write_file(secret, "SECRET");
  // The DTD declares x as a SYSTEM entity naming that file, and the revision text refers to it.
  const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE mediawiki [\n<!ENTITY x SYSTEM \"" +
                          secret +
                          "\">\n]>\n<mediawiki><page><title>T</title><ns>0</ns><id>1</id>"
                          "<revision><id>1</id><timestamp>2020-01-01T00:00:00Z</timestamp>"
                          "<text>&x;</text></revision></page></mediawiki>";
  unique_store store = read(xml);
  // The reader may either refuse the document or read on. If it reads on, the reference must yield
  // an empty text.
  if (!reading.failure.failed()) {
    EXPECT_EQ(text_of(store.get(), 1), "");
  }
  // This holds either way: "<missing>" and "<no revision>" do not contain SECRET either.
  EXPECT_EQ(text_of(store.get(), 1).find("SECRET"), std::string::npos);
}

// What a store keeps of one upload version, and the bytes its contents
// decoded to ("<none>" when the version has none at hand).
struct upload_seen {
  upload_kind kind;
  std::string name, archive, timestamp, user, comment, sha1;
  uint64_t size;
  uint8_t deleted;
  std::string bytes;

  // Compares every field, the decoded bytes included, so one == checks a whole upload version.
  bool operator==(const upload_seen &) const = default;
};

// An empty path means the store has no bytes for the version. Otherwise size bytes are read from
// offset; a failed open or short read leaves the stream failed and gives "<unreadable>".
std::string spooled(const upload_bytes &where) {
  if (where.path.empty()) return "<none>";
  std::ifstream in(where.path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(where.offset));
  std::string bytes(where.size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return in ? bytes : "<unreadable>";
}

// Pairs store->uploads[i] with the i-th location the store reports. The loop stops at the shorter
// of the two, so a count mismatch fails the EXPECT above without reading past where. problems may
// be nullptr.
std::vector<upload_seen> uploads_of(mw_store_t *store, std::vector<upload_problem> *problems) {
  std::vector<upload_bytes> where;
  EXPECT_EQ(mw_store_upload_bytes(store, &where, problems), 0);
  EXPECT_EQ(where.size(), store->uploads.size());
  std::vector<upload_seen> seen;
  for (size_t i = 0; i < store->uploads.size() && i < where.size(); ++i) {
    const mw_upload_t &u = store->uploads[i];
    seen.push_back({u.kind, mw_store_upload_name(store, u), mw_store_upload_archive(store, u),
                    mw_store_upload_timestamp(store, u).text, mw_store_upload_user(store, u),
                    mw_store_upload_comment(store, u), mw_store_upload_sha1(store, u), u.size(),
                    u.deleted, spooled(where[i])});
  }
  return seen;
}

std::string sha1_of(const std::string &bytes) {
  unsigned char digest[20];
  unsigned int len = 0;
  // The digest length written to len is not checked. SHA-1 fills all 20 bytes.
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha1(), nullptr);
  // Converted to the same base-36 form the store keeps, so the two compare as strings.
  return sha1_base36(digest);
}

TEST_F(XmlReader, UploadContentsAreDecodedIntoTheSpoolAndChecked) {
  // Three rounds of all 256 byte values give 768 bytes. The six appended below make 774, the size
  // the first version must have.
  std::string every_byte;
  for (int round = 0; round < 3; ++round)
    for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
  // NUL, CR, LF, '<', '&' and '>' cannot stand raw in XML text, so decoding them checks the base64
  // path, not the text path.
  every_byte += std::string("\0\r\n<&>", 6);
  std::string second;
  // Each repeat is 24 bytes, so 20 repeats give 480. The "!" makes 481.
  for (int i = 0; i < 20; ++i) second += "GIF89a second version \xff\xfe";
  second += "!";
  const std::string xml = testing_support::read_file(kFixtures + "uploads-with-contents.xml");
  // Blocks of 1 and 7 bytes cut the base64 groups at every place.
  for (size_t step : {size_t{0}, size_t{1}, size_t{7}}) {
    SCOPED_TRACE("block size " + std::to_string(step));
    unique_store store = read(xml, 1, step);
    ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
    std::vector<upload_problem> problems;
    const std::vector<upload_seen> seen = uploads_of(store.get(), &problems);
    const upload_seen want[] = {
        {upload_kind::old, "Every_byte.gif", "20230302110000!Every_byte.gif", "20230301100000",
         "Carol", "every byte, three times", sha1_of(every_byte), 774, 0, every_byte},
        {upload_kind::current, "Every_byte.gif", "", "20230302110000", "192.0.2.9", "",
         sha1_of(second), 481, kDeletedComment, second},
        // Contents the SHA-1 does not name, and contents a byte short of
        // the size, are not the version's bytes.
        {upload_kind::current, "Altered.txt", "", "20230303120000", "Dave Jones",
         "the export's SHA-1 is of other bytes", sha1_of("other bytes"), 44, 0, "<none>"},
        // Empty contents of a version that has bytes: revision deletion hid them.
        {upload_kind::old, "Altered.txt", "20230305000000!Altered.txt", "20230304120000",
         "MediaWiki User", "bytes hidden by revision deletion", sha1_of(std::string(120, 'x')), 120,
         kDeletedUser | kDeletedText, "<none>"},
        {upload_kind::current, "Altered.txt", "", "20230305000000", "Dave Jones", "one byte short",
         sha1_of("these bytes are not the ones the sha1 names\n"), 45, 0, "<none>"},
    };
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("upload " + std::to_string(i));
      EXPECT_TRUE(seen[i] == want[i])
          << seen[i].name << " " << seen[i].timestamp << " " << seen[i].user << " "
          << seen[i].comment << " " << seen[i].sha1 << " " << seen[i].bytes.size();
    }
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].position, 2u);
    EXPECT_EQ(problems[0].what, upload_problem::kind::different);
    EXPECT_NE(problems[0].why.find("SHA-1"), std::string::npos) << problems[0].why;
    // The expected SHA-1 is of a 44-byte string, while <size> says 45: one byte short.
    EXPECT_EQ(problems[1].position, 4u);
    EXPECT_EQ(problems[1].what, upload_problem::kind::different);
    EXPECT_NE(problems[1].why.find("<size>"), std::string::npos) << problems[1].why;
    // The page's own text is filed as before, beside the bytes.
    EXPECT_EQ(text_of(store.get(), 1), "about");
  }
}

TEST_F(XmlReader, InspectionKeepsUploadRecordsButSpoolsNoContents) {
  // Mode 0: upload records are still kept, only their contents are skipped.
  unique_store store = read(testing_support::read_file(kFixtures + "uploads-with-contents.xml"), 0);
  ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
  const upload_tally tally = mw_store_upload_tally(*store);
  EXPECT_EQ(tally.current, 3u);
  EXPECT_EQ(tally.old, 2u);
  EXPECT_EQ(tally.deleted, 0u);
  // 774 + 481 + 44 + 120 + 45 = 1464. The byte total follows <size>, not any decoded contents.
  EXPECT_EQ(tally.bytes, 774u + 481u + 44u + 120u + 45u);
  // The deleted bits are set, yet tally.deleted is expected to be 0, so that count does not follow
  // these bits.
  EXPECT_EQ(store->uploads[3].deleted, kDeletedUser | kDeletedText);
  EXPECT_EQ(store->spool_end, 0u) << "inspection must not spool";
  EXPECT_TRUE(store->upload_contents.empty());
}

TEST_F(XmlReader, ContentsThatAreNotBase64StopTheReadingNamingTheFile) {
  // Most cases use the default encoding and reason; only the last names its own.
  const struct {
    const char *contents;
    bool valid;
    const char *encoding = "base64";
    const char *why = "not base64";
  } cases[] = {
      {"aGVs\nbG8=\n", true},
      {"aGVsbG8", true},  // a last group without its padding
      {"aGVs-bG8=", false},
      {"aGVs!bG8=", false},
      {"aGVsbG8=aGVs", false},
      {"aGVsbG8==", false},
      {"aGVsb", false},
      {"aGVsbA=", false},
      {"aGVs&#x00E9;bG8=", false},
      {"hello", false, "plain", "in the encoding 'plain', not base64"},
  };
  for (const auto &c : cases) {
    // Both modes must refuse bad contents, so inspection cannot pass a file that importing would
    // stop on.
    for (int import_mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.contents) + (import_mode ? ", importing" : ", counting"));
      // With <size> 5, the valid cases must decode to exactly the five bytes checked below.
      const std::string xml =
          "<mediawiki version=\"0.11\"><page><title>File:Hello.txt</title><ns>6</ns><id>1</id>"
          "<upload><timestamp>2020-01-01T00:00:00Z</timestamp><filename>Hello.txt</filename>"
          "<size>5</size><contents encoding=\"" +
          std::string(c.encoding) + "\">" + c.contents + "</contents></upload></page></mediawiki>";
      unique_store store = read(xml, import_mode);
      if (c.valid) {
        ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
        ASSERT_EQ(store->uploads.size(), 1u);
        // Only importing spools bytes, so only then can they be read back.
        if (import_mode == 1) {
          const std::vector<upload_seen> seen = uploads_of(store.get(), nullptr);
          EXPECT_EQ(seen[0].bytes, "hello");
        }
      } else {
        const std::string message = reading.failure.library_message();
        // The message names the export by the path set in read() and the upload by its file name.
        EXPECT_NE(message.find("EXPORT: the contents of the upload 'Hello.txt'"), std::string::npos)
            << message;
        EXPECT_NE(message.find(std::string("' are ") + c.why + ": "), std::string::npos) << message;
      }
    }
  }
}

// Every version an export of a real wiki carries decodes to the bytes its
// live database describes.
TEST_F(XmlReader, ARealExportsContentsAreTheVersionsBytes) {
  const std::string folder = testing_support::real_world_dir();
  // The test is skipped, not failed, when the real exports are not present.
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  const std::string truth_path = folder + "/mw1.39-uploads-truth.json";
  // yyjson_doc_free is the deleter, so the parsed document is freed on every exit, skips included.
  std::unique_ptr<yyjson_doc, decltype(&yyjson_doc_free)> truth(
      yyjson_read_file(truth_path.c_str(), 0, nullptr, nullptr), yyjson_doc_free);
  if (!truth) GTEST_SKIP() << truth_path << " not found";
  unique_store store =
      read(testing_support::read_file(folder + "/mw1.39-uploads-wiki-with-files.xml"), 1, 4093);
  ASSERT_FALSE(reading.failure.failed()) << reading.failure.library_message();
  std::vector<upload_problem> problems;
  const std::vector<upload_seen> seen = uploads_of(store.get(), &problems);
  EXPECT_TRUE(problems.empty());

  // The export carries the image and oldimage versions, never the deleted
  // file's.
  size_t exported = 0;
  // Loop index, array size and current element, as yyjson_arr_foreach needs.
  size_t i, n;
  yyjson_val *u;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(truth.get()), "uploads"), i, n, u) {
    const std::string kind = yyjson_get_str(yyjson_obj_get(u, "kind"));
    // Filearchive rows are left out: the export does not carry them.
    if (kind == "filearchive") continue;
    ++exported;
    const std::string name = yyjson_get_str(yyjson_obj_get(u, "name"));
    const std::string timestamp = yyjson_get_str(yyjson_obj_get(u, "timestamp"));
    SCOPED_TRACE(name + " " + timestamp);
    // A version is matched by file name and timestamp. Kind, user, comment, size and bytes are
    // then checked against the truth file.
    const auto found = std::find_if(seen.begin(), seen.end(), [&](const upload_seen &s) {
      return s.name == name && s.timestamp == timestamp;
    });
    ASSERT_NE(found, seen.end());
    // "image" rows are current versions; every other exported kind is an old one.
    EXPECT_EQ(found->kind, kind == "image" ? upload_kind::current : upload_kind::old);
    EXPECT_EQ(found->user, yyjson_get_str(yyjson_obj_get(u, "actor_name")));
    EXPECT_EQ(found->comment, yyjson_get_str(yyjson_obj_get(u, "comment_text")));
    EXPECT_EQ(found->size, yyjson_get_uint(yyjson_obj_get(u, "size")));
    // Length and SHA-1 together tie the spooled bytes to the database's record.
    EXPECT_EQ(found->bytes.size(), found->size);
    EXPECT_EQ(sha1_of(found->bytes), yyjson_get_str(yyjson_obj_get(u, "sha1_base36_of_bytes")));
  }
  // Eight exported versions, and exactly as many in the store, so the reader kept none beyond
  // them.
  EXPECT_EQ(exported, 8u);
  EXPECT_EQ(seen.size(), exported);
}

}  // namespace
