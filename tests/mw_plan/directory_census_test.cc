/*
 * Checks find_fullest_directory against a table of path sets, each naming the directory expected
 * to hold the most files directly and that count. A file counts only for the directory that
 * contains it. The root is written as the empty string, and a tie goes to the directory first in
 * byte order.
 */
#include "mw_plan/directory_census.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryCensus, FindsTheDirectoryHoldingTheMostFilesDirectly) {
  const struct {
    const char *name;
    std::unordered_set<std::string> paths;
    std::string directory;
    uint64_t files;
  } cases[] = {
      {"none", {}, "", 0},
      {"the root", {"A.wiki", "B.wiki", "Talk/A.wiki"}, "", 2},
      // Files in subdirectories count for their own directory only.
      {"a namespace",
       {"A.wiki", "Talk/A.wiki", "Talk/B.wiki", "Talk/B/C.wiki", "Talk/B/D.wiki"},
       "Talk",
       2},
      {"a subpage directory", {"A.wiki", "A/1.wiki", "A/2.wiki", "A/3.wiki"}, "A", 3},
      {"a tie goes to the first in byte order", {"b/1.wiki", "a/1.wiki", "c.wiki"}, "", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // In the tie case, the root, "a" and "b" each hold one file, and "" sorts before "a" and "b",
    // so the root wins with 1. With no paths, the root is returned with 0 files.
    const fullest_directory found = find_fullest_directory(c.paths);
    EXPECT_EQ(found.directory, c.directory);
    EXPECT_EQ(found.files, c.files);
  }
}

}  // namespace
