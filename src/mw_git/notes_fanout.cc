/*
 * Computes the fanout of a notes tree and the path of a note, and counts the notes of an existing
 * notes commit by listing its tree with git and checking the shape of each path.
 */
#include "mw_git/notes_fanout.h"

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "platform/ascii.h"

namespace {

// An empty string is not hex, so an empty path component makes a file not count as a note.
bool all_hex(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!ascii::is_hex_digit(c)) return false;
  return true;
}

}  // namespace

int notes_fanout_for(uint64_t count) {
  int fanout = 0;
  // Each level covers a factor of 256: 255 gives 0, 256 gives 1, 65535 gives 1, and 65536 gives 2.
  while (count > 0xff) {
    count >>= 8;
    ++fanout;
  }
  return fanout;
}

std::string note_path(std::string_view commit_id, int fanout) {
  std::string path;
  path.reserve(commit_id.size() + static_cast<size_t>(fanout));
  size_t at = 0;
  // at + 2 < size keeps at least one character after the last slash. "ab12cd" at fanout 2 gives
  // "ab/12/cd", while "ab12" at fanout 5 gives only "ab/12".
  for (int level = 0; level < fanout && at + 2 < commit_id.size(); ++level, at += 2) {
    path.append(commit_id.substr(at, 2));
    path += '/';
  }
  path.append(commit_id.substr(at));
  return path;
}

int count_notes(const char *root, const std::string &notes_commit, uint64_t *count,
                mw_failure *failure) {
  git_invocation what;
  std::string out;
  // -z separates the names with NUL bytes, and ^{tree} peels the commit to its tree.
  what.args = git_args_in(root, {"ls-tree", "-r", "-z", "--name-only", notes_commit + "^{tree}"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // An object id is as long as the commit's own.
  const size_t id_size = notes_commit.size();
  *count = 0;
  std::string_view rest = out;
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    const std::string_view path = rest.substr(0, end);
    // A last name with no NUL after it is still taken.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t digits = 0;
    bool note = true;
    for (std::string_view part = path; note;) {
      const size_t slash = part.find('/');
      const std::string_view name = part.substr(0, slash);
      // A component of odd length or with a non-hex digit ends the loop and rules the file out.
      note = name.size() % 2 == 0 && all_hex(name);
      digits += name.size();
      if (slash == std::string_view::npos) break;
      part.remove_prefix(slash + 1);
    }
    // The digits of all components must add up to the commit id's length, for example 40.
    if (note && digits == id_size) ++*count;
  }
  return 0;
}
