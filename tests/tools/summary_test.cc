#include "tessel/summary.h"

#include <gtest/gtest.h>

namespace {

// "5,063 commits" for 5,000 revisions reads as a miscount unless the
// "Initialize" commits are named.
TEST(Summary, TheCommitsLineNamesTheInitializeCommitsAmongThem) {
  const struct {
    uint64_t commits, initialize;
    const char *line;
  } cases[] = {
      {5063, 63,
       "  commits:     5,063 (63 of them \"Initialize\" commits of pages without "
       "revisions)\n"},
      {8, 1,
       "  commits:     8 (1 of them the \"Initialize\" commit of a page without revisions)\n"},
      {5000, 0, "  commits:     5,000\n"},
      {0, 0, "  commits:     0\n"},
      {3, 3, "  commits:     3 (all \"Initialize\" commits of pages without revisions)\n"},
      {1, 1, "  commits:     1 (an \"Initialize\" commit of a page without revisions)\n"},
      // A resumed import made only the last few of them.
      {2, 5, "  commits:     2 (all \"Initialize\" commits of pages without revisions)\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(commits_line(c.commits, c.initialize), c.line) << c.commits << " " << c.initialize;
}

}  // namespace
