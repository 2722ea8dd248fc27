// Titles as an export writes them into the form the database stores, which
// page files are named after.
#include <gtest/gtest.h>

#include "mw_xml/field_values.h"
#include "mw_xml/page_titles.h"

namespace {

// Each add pairs a namespace number with its prefix. stored_title removes "prefix:" only for the
// page's own namespace and then turns spaces into underscores, so "Talk:Talk:Nested" in namespace
// 1 keeps one "Talk:".
TEST(PageTitles, ThePrefixOfTheGivenNamespaceIsRemovedAndSpacesBecomeUnderscores) {
  namespace_names names;
  names.add(0, "");
  names.add(1, "Talk");
  names.add(4, "My Wiki");
  names.add(5, "My Wiki talk");
  struct {
    const char *title;
    int32_t ns;
    const char *stored;
  } cases[] = {
      {"Main Page", 0, "Main_Page"},
      {"Talk:Main Page", 1, "Main_Page"},
      {"My Wiki talk:About us", 5, "About_us"},
      // Only the page's own namespace's prefix is taken off.
      {"My Wiki:About", 5, "My_Wiki:About"},
      {"Talk:Talk:Nested", 1, "Talk:Nested"},
      {"Talk:X", 0, "Talk:X"},
      {"Talkative:X", 1, "Talkative:X"},
      // A namespace siteinfo did not name keeps the title whole.
      {"Custom:X y", 100, "Custom:X_y"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(names.stored_title(c.title, c.ns), c.stored);
  }
}

// namespace_of gives the number whose prefix matches the text before the colon. An unknown prefix,
// no colon, or a leading colon gives 0.
TEST(PageTitles, WithoutAnNsElementThePrefixNamesTheNamespace) {
  namespace_names names;
  names.add(0, "");
  names.add(3, "User talk");
  EXPECT_EQ(names.namespace_of("User talk:Jo"), 3);
  EXPECT_EQ(names.namespace_of("User:Jo"), 0);
  EXPECT_EQ(names.namespace_of("No colon"), 0);
  EXPECT_EQ(names.namespace_of(":Leading colon"), 0);
}

// Keeps the 14 digits of date and time and drops the separators and fractional seconds. An empty
// input gives an empty string.
TEST(FieldValues, IsoTimestampsBecomeMediaWikisFourteenDigits) {
  char out[16];
  timestamp_digits("2004-01-15T08:51:04Z", out, sizeof out);
  EXPECT_STREQ(out, "20040115085104");
  timestamp_digits("2004-01-15T08:51:04.123Z", out, sizeof out);
  EXPECT_STREQ(out, "20040115085104");
  timestamp_digits("", out, sizeof out);
  EXPECT_STREQ(out, "");
}

// Surrounding whitespace is accepted, while overflow past 4294967295, trailing junk and empty
// input are refused. A refused parse leaves the value at 42.
TEST(FieldValues, NumbersOutOfRangeOrWithJunkAreNotTaken) {
  uint32_t u = 7;
  EXPECT_TRUE(parse_unsigned(" 42\n", &u));
  EXPECT_EQ(u, 42u);
  EXPECT_FALSE(parse_unsigned("4294967296", &u));
  EXPECT_FALSE(parse_unsigned("12a", &u));
  EXPECT_FALSE(parse_unsigned("", &u));
  EXPECT_EQ(u, 42u);
  int32_t s = 0;
  EXPECT_TRUE(parse_signed("-2", &s));
  EXPECT_EQ(s, -2);
  // The signed range reaches INT32_MIN but not 2147483648.
  EXPECT_TRUE(parse_signed("-2147483648", &s));
  EXPECT_EQ(s, INT32_MIN);
  EXPECT_FALSE(parse_signed("2147483648", &s));
}

}  // namespace
