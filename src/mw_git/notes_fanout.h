// Where a note lies in a notes tree. A notes tree keeps the note of commit
// ab12cd... at "ab/12/cd..." with as many two-digit directory levels (its
// fanout) as its number of notes calls for: none up to 255 notes, one more
// each time the count passes 256 to that power. fast-import places the
// notes of its N command that way, but first counts every note of the tree
// it continues, holding the whole tree in memory (20 seconds and 600 MB
// for a million notes); listing the tree's paths with git costs a tenth
// of that, and writing a note as a file at its path only the directories
// on the way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.h"

// The fanout fast-import gives a tree of count notes. Its note command,
// adding notes to a tree of c notes, places them all at the fanout of the
// new count and moves every note when that differs from c's; when it does
// not, a note written as a file at its path under that fanout gives the
// very same tree.
int notes_fanout_for(uint64_t count);

// "ab/12/cd..." for commit_id under fanout levels.
std::string note_path(std::string_view commit_id, int fanout);

// The number of notes in the tree of notes_commit, counted as fast-import
// counts them: the files whose path, without its slashes, is an object id
// split into parts of two digits or more, each of even length. Other files
// (tessel's own beside the notes) do not count. Returns 0, or -1 with
// git's message in *failure.
int count_notes(const char *root, const std::string &notes_commit, uint64_t *count,
                mw_failure *failure);
