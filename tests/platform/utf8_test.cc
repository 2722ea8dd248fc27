// Ill-formed UTF-8 made showable, one replacement character per maximal
// ill-formed part.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

struct utf8_case {
  std::string in;
  std::string out;
};

TEST(ValidUtf8, ReplacesEachIllFormedPartWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  const utf8_case cases[] = {
      {"", ""},
      {"plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"},
      {"latin1 caf\xE9!", "latin1 caf" + r + "!"},
      {"\xFF\xFE", r + r},
      {"\xC0\xAF", r + r},                  // overlong: no lead byte
      {"\xE2\x9C", r},                      // cut short at the end
      {"\xE2\x9Cx", r + "x"},               // cut short before ASCII
      {"\xF0\x9F\x98", r},                  // a three-byte part of four
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80 lone continuation", r + " lone continuation"},
      {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
  };
  for (const utf8_case &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(valid_utf8(c.in), c.out);
  }
}

}  // namespace
