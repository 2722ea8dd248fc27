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

// What a nightly job prints most nights, one revision or many.
TEST(Summary, AnUpToDateRepositoryCountsItsRevisionsInWords) {
  const struct {
    uint64_t held;
    const char *line;
  } cases[] = {
      {1, "wiki is up to date with d.sql: its 1 revision is in the history already\n"},
      {19245, "wiki is up to date with d.sql: its 19,245 revisions are in the history already\n"},
  };
  for (const auto &c : cases) {
    import_totals t;
    t.report.up_to_date = true;
    t.report.revisions_held = c.held;
    EXPECT_EQ(import_summary("d.sql", "wiki", t), c.line);
  }
}

}  // namespace
