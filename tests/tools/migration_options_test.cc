// The authors file and the namespace list, as the tool reads them.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tessel/authors_file.h"
#include "tessel/namespace_list.h"

namespace {

TEST(AuthorsLine, ReadsGitSvnLinesCommentsAndBlanks) {
  // Each case says whether the line parses and whether it counts as an entry; comments and blanks
  // parse but are no entry, while every failing case still counts as one.
  const struct {
    const char *line;
    bool parses;
    bool is_entry;
    const char *user;
    const char *name;
    const char *email;
  } cases[] = {
      {"Alice = Alice Liddell <alice@example.org>", true, true, "Alice", "Alice Liddell",
       "alice@example.org"},
      {"  Zoë Example   =   Zoë <zoe@example.org>  # 2 revisions\r", true, true, "Zoë Example",
       "Zoë", "zoe@example.org"},
      {"a=b = A B <ab@example.org>", true, true, "a=b", "A B", "ab@example.org"},
      {"Bob=Robert <bob@example.org>", true, true, "Bob", "Robert", "bob@example.org"},
      {"192.0.2.44 = Anonymous <>", true, true, "192.0.2.44", "Anonymous", ""},
      {"", true, false, "", "", ""},
      {"   \t", true, false, "", "", ""},
      {"# Alice = nobody", true, false, "", "", ""},
      {"Alice Liddell <alice@example.org>", false, true, "", "", ""},
      {"Alice = Alice Liddell", false, true, "", "", ""},
      {"Alice = Alice <alice@example.org", false, true, "", "", ""},
      {" = Alice <a@example.org>", false, true, "", "", ""},
      {"Alice = <a@example.org>", false, true, "", "", ""},
      {"Alice = ., <a@example.org>", false, true, "", "", ""},
      {"Alice = Alice <a@example.org> more", false, true, "", "", ""},
      {"Alice = Alice <a<b@example.org>", false, true, "", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    bool is_entry = false;
    std::string user;
    mapped_identity identity;
    // ASSERT stops at the first line whose parse result is wrong.
    ASSERT_EQ(parse_authors_line(c.line, &is_entry, &user, &identity), c.parses);
    EXPECT_EQ(is_entry, c.is_entry);
    // The fields are compared only for lines that parsed as entries.
    if (!c.parses || !c.is_entry) continue;
    EXPECT_EQ(user, c.user);
    EXPECT_EQ(identity.name, c.name);
    EXPECT_EQ(identity.email, c.email);
  }
}

// What tessel authors writes reads back as the user it was written for.
TEST(AuthorsLine, WrittenLinesReadBackToTheirUser) {
  // Users holding '=', '<', an apostrophe, non-ASCII letters or inner spaces must survive being
  // written and read back.
  for (const std::string user : {"Alice", "Zoë Ünicode", "a=b", "x =y", "192.0.2.44", "<Bob>",
                                 "Dan's", "MediaWiki default"}) {
    SCOPED_TRACE(user);
    // The braces give user, revision count, name and address; the count ends the line as a
    // comment, singular for 1 as the check below shows.
    const std::string line = authors_line({user, 3, "Some One", "some.one@wiki.invalid"});
    ASSERT_FALSE(line.empty());
    EXPECT_TRUE(line.ends_with("  # 3 revisions"));
    bool is_entry = false;
    std::string read_user;
    mapped_identity identity;
    ASSERT_TRUE(parse_authors_line(line, &is_entry, &read_user, &identity));
    EXPECT_EQ(read_user, user);
    EXPECT_EQ(identity.name, "Some One");
    EXPECT_EQ(identity.email, "some.one@wiki.invalid");
  }
  EXPECT_EQ(authors_line({"Alice", 1, "Alice", "Alice@wiki.invalid"}),
            "Alice = Alice <Alice@wiki.invalid>  # 1 revision");
  // For these users authors_line returns an empty string: a leading or trailing space, a newline,
  // a leading '#', or ' = ' inside.
  for (const std::string user : {" Alice", "Alice ", "Carol\nDan", "#hash", "x = y"})
    EXPECT_EQ(authors_line({user, 1, "A", "a@wiki.invalid"}), "") << user;
}

TEST(NamespaceList, TakesNumbersAndCanonicalNames) {
  const struct {
    const char *text;
    std::vector<int32_t> expected;
  } good[] = {
      {"0", {0}},
      {"0,Help,Template", {0, 12, 10}},
      {" main , TALK ,user_talk,User talk,-1,100", {0, 1, 3, -1, 100}},
      {"Image,File,6", {6}},
      {"Category talk,MediaWiki", {15, 8}},
  };
  for (const auto &c : good) {
    std::vector<int32_t> got;
    std::string problem;
    EXPECT_TRUE(parse_namespace_list(c.text, &got, &problem)) << c.text << ": " << problem;
    EXPECT_EQ(got, c.expected) << c.text;
  }
  // Refused: an empty list, an empty item, trailing letters, a number too big for int32_t and a
  // lone dash; each refusal must also set problem.
  for (const char *bad : {"", "0,", "Portal", "0,,1", "12x", "99999999999", "-"}) {
    std::vector<int32_t> got;
    std::string problem;
    EXPECT_FALSE(parse_namespace_list(bad, &got, &problem)) << bad;
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
