#include "mw_git/notes_fanout.h"

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "platform/ascii.h"

namespace {

constexpr int kMaxFanout = 19;  // a SHA-1's 40 digits, two by two, and one left

bool all_hex(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!ascii::is_hex_digit(c)) return false;
  return true;
}

// One entry of "git ls-tree -z": "MODE TYPE ID\tNAME".
struct tree_entry {
  std::string_view type, id, name;
};

bool parse_entry(std::string_view record, tree_entry *entry) {
  const size_t tab = record.find('\t');
  const size_t first = record.find(' ');
  const size_t second = first == std::string_view::npos ? first : record.find(' ', first + 1);
  if (tab == std::string_view::npos || second == std::string_view::npos || second > tab)
    return false;
  entry->type = record.substr(first + 1, second - first - 1);
  entry->id = record.substr(second + 1, tab - second - 1);
  entry->name = record.substr(tab + 1);
  return true;
}

}  // namespace

int notes_fanout_for(uint64_t count) {
  int fanout = 0;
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
  for (int level = 0; level < fanout && at + 2 < commit_id.size(); ++level, at += 2) {
    path.append(commit_id.substr(at, 2));
    path += '/';
  }
  path.append(commit_id.substr(at));
  return path;
}

int read_notes_fanout(const char *root, const std::string &notes_commit, int *fanout, char *err,
                      size_t err_size) {
  std::string tree = notes_commit + "^{tree}";
  for (int level = 0; level <= kMaxFanout; ++level) {
    git_invocation what;
    std::string out;
    what.args = git_args_in(root, {"ls-tree", "-z", tree});
    what.output = &out;
    if (run_git(what, err, err_size) != 0) return -1;
    std::string_view rest = out;
    std::string directory;
    while (!rest.empty()) {
      const size_t end = rest.find('\0');
      tree_entry entry;
      const bool parsed = parse_entry(rest.substr(0, end), &entry);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!parsed || !all_hex(entry.name)) continue;
      // A note: the rest of an object id (the tree's own ids are as long).
      if (entry.type == "blob" &&
          entry.name.size() + 2 * static_cast<size_t>(level) == entry.id.size()) {
        *fanout = level;
        return 0;
      }
      if (entry.type == "tree" && entry.name.size() == 2 && directory.empty())
        directory = std::string(entry.id);
    }
    if (directory.empty()) break;
    tree = directory;
  }
  *fanout = 0;
  return 0;
}
