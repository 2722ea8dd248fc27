// The scan of a text's characters: what it decodes, where it stops and
// why, and how it counts lines and columns, over bodies given whole.
#include "mw_xml/text_body_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct scanned {
  std::string text;
  body_stop stop;
  size_t stopped_at;
  uint64_t line_breaks;
  uint64_t columns;
};

void append(void *out, const char *data, size_t len) {
  static_cast<std::string *>(out)->append(data, len);
}

scanned scan(const std::string &body) {
  text_body_scanner scanner;
  scanner.begin();
  std::string text;
  const auto *p = reinterpret_cast<const uint8_t *>(body.data());
  const body_scan_result r = scanner.scan(p, p + body.size(), append, &text);
  return {text, r.stop, static_cast<size_t>(r.at - p), scanner.line_breaks(), scanner.columns()};
}

const char *name_of(body_stop stop) {
  switch (stop) {
    case body_stop::exhausted: return "exhausted";
    case body_stop::incomplete: return "incomplete";
    case body_stop::closed: return "closed";
    case body_stop::refer: return "refer";
  }
  return "?";
}

struct body_case {
  std::string body;
  std::string text;  // decoded up to the stop
  body_stop stop;
  size_t stopped_at;
  uint64_t line_breaks;
  uint64_t columns;
};

void expect_scans_as(const body_case &c) {
  const scanned s = scan(c.body);
  EXPECT_EQ(s.text, c.text);
  EXPECT_STREQ(name_of(s.stop), name_of(c.stop));
  EXPECT_EQ(s.stopped_at, c.stopped_at);
  EXPECT_EQ(s.line_breaks, c.line_breaks);
  EXPECT_EQ(s.columns, c.columns);
}

TEST(TextBodyScanner, DecodesTheFiveEntitiesAndCharacterReferences) {
  const body_case cases[] = {
      {"plain text", "plain text", body_stop::exhausted, 10, 0, 10},
      {"a&lt;b&gt;c&amp;d&quot;e&apos;f", "a<b>c&d\"e'f", body_stop::exhausted, 31, 0, 31},
      {"&amp;amp;", "&amp;", body_stop::exhausted, 9, 0, 9},
      {"&#65;&#x42;&#x1F389;&#0065;&#xe9;&#xE9;",
       "AB\xF0\x9F\x8E\x89"
       "A\xC3\xA9\xC3\xA9",
       body_stop::exhausted, 39, 0, 39},
      {"&#9;&#10;&#13;&#xD7FF;&#xE000;&#xFFFD;&#x10FFFF;",
       "\t\n\r\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBF", body_stop::exhausted, 48, 0,
       48},
      // Bytes XML allows as they are: C1 controls, DEL, non-characters
      // other than U+FFFE and U+FFFF, the last code point.
      {"\xC2\x80\x7F\xEF\xB7\x90\xEF\xBF\xBD\xF4\x8F\xBF\xBF>",
       "\xC2\x80\x7F\xEF\xB7\x90\xEF\xBF\xBD\xF4\x8F\xBF\xBF>", body_stop::exhausted, 14, 0, 6},
      {"a]]b]>c]", "a]]b]>c", body_stop::incomplete, 7, 0, 7},
  };
  for (const body_case &c : cases) {
    SCOPED_TRACE(c.body);
    expect_scans_as(c);
  }
}

// Carriage returns stay as written; the counts are expat's: CR LF, LF and a
// lone CR one line break each, a column per code point or written byte of a
// reference since the last one.
TEST(TextBodyScanner, KeepsLineEndsAsWrittenAndCountsThemAsExpatDoes) {
  const body_case cases[] = {
      {"crlf\r\nlone\rlf\n", "crlf\r\nlone\rlf\n", body_stop::exhausted, 14, 3, 0},
      {"\r\r\n\n", "\r\r\n\n", body_stop::exhausted, 4, 3, 0},
      {"one\n\xC3\xA9\xF0\x9F\x8E\x89x", "one\n\xC3\xA9\xF0\x9F\x8E\x89x", body_stop::exhausted, 11,
       1, 3},
      {"one\nab&amp;c", "one\nab&c", body_stop::exhausted, 12, 1, 8},
      {"&#13;&#10;x", "\r\nx", body_stop::exhausted, 11, 0, 11},
      {"a\tb", "a\tb", body_stop::exhausted, 3, 0, 3},
  };
  for (const body_case &c : cases) {
    SCOPED_TRACE(c.body);
    expect_scans_as(c);
  }
}

TEST(TextBodyScanner, StopsAtTheEndTagAndLeavesMarkupToExpat) {
  const body_case cases[] = {
      {"ab</text>", "ab", body_stop::closed, 2, 0, 2},
      {"ab</text \n>", "ab", body_stop::closed, 2, 0, 2},
      {"ab</text\r>", "ab", body_stop::closed, 2, 0, 2},
      {"ab</textual>", "ab", body_stop::refer, 2, 0, 2},
      {"ab</title>", "ab", body_stop::refer, 2, 0, 2},
      {"ab<![CDATA[x]]>", "ab", body_stop::refer, 2, 0, 2},
      {"ab<!-- c -->", "ab", body_stop::refer, 2, 0, 2},
      {"ab<?pi x?>", "ab", body_stop::refer, 2, 0, 2},
      {"ab<b>x</b>", "ab", body_stop::refer, 2, 0, 2},
      {"a]]>b", "a", body_stop::refer, 1, 0, 1},
      {"a]]]>b", "a]", body_stop::refer, 2, 0, 2},
  };
  for (const body_case &c : cases) {
    SCOPED_TRACE(c.body);
    expect_scans_as(c);
  }
}

// What expat refuses, or reads by a DTD the scan does not know, is left to
// expat from its first byte, everything before it handed on.
TEST(TextBodyScanner, LeavesToExpatWhatItMayReadOtherwiseOrRefuse) {
  const std::string refused[] = {
      "&nbsp;",
      "&lt",
      "&lt ;",
      "&#;",
      "&#x;",
      "&#X41;",
      "&#65",
      "&#6a;",
      "&#xG;",
      "&#0;",
      "&#8;",
      "&#x1F;",
      "&#xD800;",
      "&#xDFFF;",
      "&#xFFFE;",
      "&#xFFFF;",
      "&#x110000;",
      "&#1114112;",
      "&#99999999999999999999;",
      "&#0000000000000065;",  // valid, but longer than the scan waits for
      std::string("\x00", 1),
      "\x01",
      "\x08",
      "\x0B",
      "\x0C",
      "\x1F",
      "\x80",
      "\xBF",
      "\xC0\x80",
      "\xC1\xBF",
      "\xC3",
      "\xC3(",
      "\xE0\x80\x80",
      "\xE0\x9F\xBF",
      "\xED\xA0\x80",
      "\xED\xBF\xBF",
      "\xEF\xBF\xBE",
      "\xEF\xBF\xBF",
      "\xF0\x80\x80\x80",
      "\xF0\x8F\xBF\xBF",
      "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80",
      "\xF8",
      "\xFE",
      "\xFF",
  };
  for (const std::string &bad : refused) {
    const std::string body = "ok\n" + bad + " ....";
    SCOPED_TRACE(testing::PrintToString(body));
    const scanned s = scan(body);
    EXPECT_STREQ(name_of(s.stop), "refer");
    EXPECT_EQ(s.stopped_at, 3u);
    EXPECT_EQ(s.text, "ok\n");
    EXPECT_EQ(s.line_breaks, 1u);
    EXPECT_EQ(s.columns, 0u);
  }
}

// A token the block cuts is left whole for the next call.
TEST(TextBodyScanner, WaitsForTheRestOfATokenTheBlockCuts) {
  const std::string cut[] = {"&",      "&a",     "&am",   "&amp", "&qu",      "&#",
                             "&#x",    "&#x1F3", "&#123", "<",    "</",       "</tex",
                             "</text", "]",      "]]",    "\xC3", "\xE2\x98", "\xF0\x9F\x8E"};
  for (const std::string &token : cut) {
    const std::string body = "ab" + token;
    SCOPED_TRACE(testing::PrintToString(body));
    const scanned s = scan(body);
    EXPECT_STREQ(name_of(s.stop), "incomplete");
    EXPECT_EQ(s.stopped_at, 2u);
    EXPECT_EQ(s.text, "ab");
    EXPECT_EQ(s.columns, 2u);
  }
}

// The scan reads eight bytes at a time where it can: a byte that needs a
// look of its own is found wherever in the eight it stands.
TEST(TextBodyScanner, FindsEachSpecialByteAtEveryPlaceInAWord) {
  const struct {
    std::string written;
    std::string decoded;
    body_stop stop;
  } specials[] = {
      {"&amp;", "&", body_stop::exhausted}, {"\n", "\n", body_stop::exhausted},
      {"\r", "\r", body_stop::exhausted},   {"\xC3\xA9", "\xC3\xA9", body_stop::exhausted},
      {"]", "]", body_stop::exhausted},     {"</text>", "", body_stop::closed},
      {"\x01", "", body_stop::refer},       {"\xFF", "", body_stop::refer},
  };
  for (const auto &special : specials) {
    for (size_t before = 0; before < 17; ++before) {
      const std::string body = std::string(before, 'x') + special.written + std::string(9, 'y');
      SCOPED_TRACE(testing::PrintToString(body));
      const scanned s = scan(body);
      EXPECT_STREQ(name_of(s.stop), name_of(special.stop));
      if (special.stop == body_stop::exhausted) {
        EXPECT_EQ(s.text, std::string(before, 'x') + special.decoded + std::string(9, 'y'));
        EXPECT_EQ(s.stopped_at, body.size());
      } else {
        EXPECT_EQ(s.text, std::string(before, 'x'));
        EXPECT_EQ(s.stopped_at, before);
      }
    }
  }
}

}  // namespace
