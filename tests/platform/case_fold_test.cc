// Letter case as NTFS and APFS compare it, on names of several scripts.
#include "platform/case_fold.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(CaseFolded, FoldsEveryScriptsLettersAndKeepsOtherBytes) {
  const std::pair<std::string, std::string> same[] = {
      {"Case_Test", "case_test"},
      {"\xCE\xA9mega", "\xCF\x89mega"},                          // Ωmega, ωmega
      {"\xCE\xA3\xCE\xA5\xCE\xA3", "\xCF\x83\xCF\x85\xCF\x82"},  // ΣΥΣ, συς (final sigma)
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD"},  // Иван, иван
      {"\xC7\x84", "\xC7\x85"},                  // Ǆ, ǅ (title case)
      {"\xE1\xBA\x9E", "\xC3\x9F"},              // ẞ, ß
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret 𐐀, 𐐨
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},          // fullwidth Ａ, ａ
  };
  for (const auto &[a, b] : same) EXPECT_EQ(case_folded(a), case_folded(b)) << a << " " << b;
  const std::pair<std::string, std::string> apart[] = {
      {"Stra\xC3\x9F"
       "e",
       "STRASSE"},  // one letter for two: simple folding keeps them apart
      {"a", "\xC3\xA1"},
      {"\xE6\x9D\x8E", "\xE7\x8E\x8B"},
  };
  for (const auto &[a, b] : apart) EXPECT_NE(case_folded(a), case_folded(b)) << a << " " << b;
  // Bytes that are no UTF-8 pass as they are, and end no sequence early.
  EXPECT_EQ(case_folded("A\xFF\xC3"), "a\xFF\xC3");
  EXPECT_EQ(case_folded("\xC3\xC9"), "\xC3\xC9");
}

}  // namespace
