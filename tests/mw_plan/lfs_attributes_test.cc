// The .gitattributes patterns of uploads sent through Git LFS, read by git
// itself: each matches its file, and not a file of another case or name.
#include "mw_plan/lfs_attributes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

using testing_support::git_out;
using testing_support::TempDir;
using testing_support::write_file;

TEST(LfsAttributes, GitMatchesEachPatternToItsFileOnly) {
  struct pattern_case {
    const char *path;
    const char *pattern;
    const char *not_matched;  // a path the pattern must leave alone
  };
  const pattern_case cases[] = {
      {"File/Logo.png", "*.png", "File/Logo.png.wiki"},
      {"File/Photo.JPG", "*.JPG", "File/Photo.jpg"},
      {"File/archive.tar.gz", "*.gz", "File/archive.tar"},
      {"File/README", "/File/README", "Other/File/README"},
      {"File/.hidden", "/File/.hidden", "File/x.hidden"},
      {"File/ends.", "/File/ends.", "File/endsX"},
      {"File/a[1]*?.x y", "\"/File/a\\\\[1]\\\\*\\\\?.x y\"", "File/a1zz.x y"},
      {"File/q\"uote", "\"/File/q\\\"uote\"", "File/quote"},
      {"File/caf\xc3\xa9.\xc3\xa9t\xc3\xa9", "/File/caf\xc3\xa9.\xc3\xa9t\xc3\xa9",
       "File/cafe.\xc3\xa9t\xc3\xa9"},
  };
  TempDir dir;
  git_out(dir.path(), {"init", "-q"});
  for (const pattern_case &c : cases) {
    SCOPED_TRACE(c.path);
    const std::string pattern = lfs_pattern(c.path);
    EXPECT_EQ(pattern, c.pattern);
    write_file(dir / kAttributesPath, lfs_attributes_line(pattern));
    const auto filter = [&](const std::string &path) {
      return git_out(dir.path(),
                     {"-c", "core.quotePath=false", "check-attr", "-z", "filter", "--", path});
    };
    EXPECT_EQ(filter(c.path), std::string(c.path) + '\0' + "filter" + '\0' + "lfs" + '\0');
    EXPECT_EQ(filter(c.not_matched),
              std::string(c.not_matched) + '\0' + "filter" + '\0' + "unspecified" + '\0');
  }
}

}  // namespace
