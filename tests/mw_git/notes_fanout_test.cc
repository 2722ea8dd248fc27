// Where notes lie in a notes tree, and how many a tree holds, as git
// fast-import places and counts them.
#include "mw_git/notes_fanout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

using testing_support::git_out;
using testing_support::TempDir;

TEST(NotesFanout, OneLevelMoreEachTimeTheCountPassesAPowerOf256) {
  const struct {
    uint64_t count;
    int fanout;
  } cases[] = {{0, 0},     {255, 0},      {256, 1},      {65535, 1},
               {65536, 2}, {16777215, 2}, {16777216, 3}, {UINT64_MAX, 7}};
  for (const auto &c : cases) EXPECT_EQ(notes_fanout_for(c.count), c.fanout) << c.count;
}

TEST(NotesFanout, APathSplitsTheIdIntoTwoDigitDirectories) {
  const std::string id = "0123456789abcdef0123456789abcdef01234567";
  EXPECT_EQ(note_path(id, 0), id);
  EXPECT_EQ(note_path(id, 1), "01/23456789abcdef0123456789abcdef01234567");
  EXPECT_EQ(note_path(id, 2), "01/23/456789abcdef0123456789abcdef01234567");
}

// Notes at two fanouts, and tessel's own files beside them (an even-length
// name that is not hex, a path of 40 characters that is not an id): only
// the notes count.
TEST(NotesFanout, OnlyNotesAreCountedWhateverTheirFanout) {
  TempDir dir;
  const std::string repo = dir / "repo";
  git_out(dir.path(), {"init", "-q", repo});
  const std::string blob = "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391";
  std::string stream =
      "commit refs/notes/tessel\ncommitter T <t@t> 0 +0000\ndata 0\n"
      "M 100644 inline ab/cdef0123456789abcdef0123456789abcdef01\ndata 1\na\n"
      "M 100644 inline 0123456789abcdef0123456789abcdef01234567\ndata 1\nb\n"
      "M 100644 inline 12/34/56789abcdef0123456789abcdef012345678\ndata 1\nc\n"
      "M 100644 inline tessel/refs/heads/master\ndata 1\nd\n"
      "M 100644 inline tessel-holdings/refs/heads/master\ndata 1\ne\n"
      "M 100644 inline abc/def0123456789abcdef0123456789abcdef01\ndata 1\nf\n"
      "M 100644 inline zz/cdef0123456789abcdef0123456789abcdef01\ndata 1\ng\n"
      "M 100644 inline ab/cdef0123456789abcdef0123456789abcdef0\ndata 1\nh\n"
      "\ndone\n";
  const auto r = testing_support::run_command_with_input(
      {"git", "-C", repo, "fast-import", "--quiet"}, &stream);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string notes = git_out(repo, {"rev-parse", "refs/notes/tessel"});
  notes.pop_back();
  uint64_t count = 0;
  mw_failure failure;
  ASSERT_EQ(count_notes(repo.c_str(), notes, &count, &failure), 0) << failure.user_message();
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(count_notes(repo.c_str(), std::string(40, 'f'), &count, &failure), -1);
}

}  // namespace
