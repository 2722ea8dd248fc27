/*
 * Tests the helpers that turn a dump's timestamps and user names into a commit's date, author name
 * and author email. A date must be fourteen digits in the years 1970 to 2099 with in-range fields,
 * or the fallback date is written. Names lose the punctuation, control bytes and angle brackets
 * that git drops. Emails keep only a narrow set of bytes before a fixed domain. Both formatters
 * cut their output to the size they are given.
 */
#include "mw_plan/git_identity.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// The buffer is filled with '#' first, so that any byte the formatter does not write is not a
// leftover zero; size lets a case pass a smaller limit than the array.
std::string git_date(const char *timestamp, size_t size = kGitDateSize) {
  char out[kGitDateSize];
  memset(out, '#', sizeof out);
  format_git_date(timestamp, out, size);
  return out;
}

std::string email(const char *user, size_t size = kAuthorEmailSize) {
  char out[kAuthorEmailSize];
  format_author_email(user, out, size);
  return out;
}

TEST(FormatGitDate, WritesTheTimestampAsUtc) {
  EXPECT_EQ(git_date("20240131235959"), "2024-01-31T23:59:59+0000");
  // Digits past the fourteenth are ignored, so a millisecond tail gives the same date.
  EXPECT_EQ(git_date("20240131235959123"), "2024-01-31T23:59:59+0000");
  EXPECT_EQ(git_date("19700101000000"), "1970-01-01T00:00:00+0000");
  EXPECT_EQ(git_date("20991231235959"), "2099-12-31T23:59:59+0000");
  // A size of 11 leaves room for ten characters and the terminating NUL, which is just the date
  // part.
  EXPECT_EQ(git_date("20240131235959", 11), "2024-01-31");
}

TEST(FormatGitDate, FallsBackWhereGitWouldRefuseTheDate) {
  const char *const cases[] = {
      nullptr,          "",
      "2024013123595",  // 13 bytes
      "19691231235959", "21000101000000",
      "2024-1-31 10:0", " 2024013123595",
      "2024013123595x", "20240001000000",
      "20241301000000", "20240100000000",
      "20240132000000", "20240131240000",
      "20240131236000", "20240131235960",
  };
  // Each case fails a different check: null, empty, thirteen digits, a year out of range, a
  // non-digit, or a month, day, hour, minute or second out of range. Each yields kFallbackGitDate.
  for (const char *ts : cases) EXPECT_EQ(git_date(ts), kFallbackGitDate) << (ts ? ts : "(null)");
}

TEST(GitAuthorName, ReducesTheNameAsGitWould) {
  const std::pair<const char *, const char *> cases[] = {
      {"Bob", "Bob"},
      {" Bob. ", "Bob"},
      {"J. R. Bob", "J. R. Bob"},
      {",;:\"'\\Name\\'\";:,", "Name"},
      {"\t\x01Tab\x1f", "Tab"},
      {"<Bob>", "Bob"},
      {"a<b>c", "abc"},
      {"x\ny", "xy"},
      {"Ann <ann@example.org>", "Ann ann@example.org"},
      {"J\xc3\xb6rg", "J\xc3\xb6rg"},
      {"...", kDefaultAuthorName},
      {"<>", kDefaultAuthorName},
      {" \n ", kDefaultAuthorName},
      {"", kDefaultAuthorName},
      {nullptr, kDefaultAuthorName},
  };
  // Angle brackets are removed even inside a name, so "a<b>c" becomes "abc". A name that reduces
  // to nothing, such as "..." or "<>", becomes kDefaultAuthorName.
  for (const auto &[user, expected] : cases)
    EXPECT_EQ(git_author_name(user), expected) << (user ? user : "(null)");
}

TEST(FormatAuthorEmail, KeepsLettersDigitsDotsUnderscoresAndHyphens) {
  const std::pair<const char *, std::string> cases[] = {
      {"Bob", "Bob@wiki.invalid"},
      {"MediaWiki User", "MediaWikiUser@wiki.invalid"},
      {"a.b_c-d+e!f 9", "a.b_c-def9@wiki.invalid"},
      {"J\xc3\xb6rg", "Jrg@wiki.invalid"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "user@wiki.invalid"},
      {"   ", "user@wiki.invalid"},
      {"", "user@wiki.invalid"},
  };
  // Every byte of a multibyte character is dropped, so "J\xc3\xb6rg" gives "Jrg". When nothing is
  // left, the local part is "user".
  for (const auto &[user, expected] : cases) EXPECT_EQ(email(user), expected) << user;
}

TEST(FormatAuthorEmail, CutsTheLocalPartAndTheOutput) {
  std::string user = std::string(100, 'a') + "!" + std::string(100, 'b');
  // The '!' is dropped, leaving 200 bytes, and the local part is cut to 127 of them: 100 'a' and
  // 27 'b'. A size of 6 then cuts the whole address to five bytes plus NUL.
  EXPECT_EQ(email(user.c_str()), std::string(100, 'a') + std::string(27, 'b') + "@wiki.invalid");
  EXPECT_EQ(email("Bob", 6), "Bob@w");
}

}  // namespace
