// Where a note lies in a notes tree. A notes tree keeps the note of commit
// ab12cd... at "ab/12/cd..." with as many two-digit directory levels (its
// fanout) as its number of notes calls for: none up to 255 notes, one more
// each time the count passes 256 to that power. fast-import places the
// notes of its N command that way, but first counts every note of the tree
// it continues, reading the whole tree (many seconds and a gigabyte for a
// million notes); writing a note as a file at its path costs only the
// directories on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The fanout fast-import gives a tree of count notes.
int notes_fanout_for(uint64_t count);

// "ab/12/cd..." for commit_id under fanout levels.
std::string note_path(std::string_view commit_id, int fanout);

// The fanout of the notes tree of notes_commit, read from its first note:
// the two-digit directories above it. 0 for a tree without notes. Returns 0,
// or -1 with git's message in err.
int read_notes_fanout(const char *root, const std::string &notes_commit, int *fanout, char *err,
                      size_t err_size);
