/*
 * Answers questions about a repository by running git plumbing commands through run_git, each into
 * a string that is then parsed in place. resolve_commit and list_tree turn one command's output
 * into an id or into path entries. read_objects splits its ids into batches of kObjectsPerBatch
 * and gives each batch to one cat-file --batch, passing every object to the visitor as its answer
 * is parsed. noted_revisions and noted_uploads scan git log's note output for their key lines.
 * Nothing is kept between calls: each call starts its own git processes.
 */
#include "mw_repo/repository_view.h"

#include <algorithm>
#include <cstdlib>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "platform/platform.h"

namespace {

// Objects asked of one git cat-file: bounds what its output holds at once.
constexpr size_t kObjectsPerBatch = 256;

// Drops every trailing line feed, so "abc\n\n" gives "abc"; git's one-line answers end with one.
std::string without_line_feed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Reads the objects ids[begin, end) with one git cat-file --batch.
int read_batch(const char *root, const std::vector<std::string> &ids, size_t begin, size_t end,
               const object_visitor &each, mw_failure *failure) {
  std::string request;
  // One id a line, in the order of ids, so the answers come back in that order and answer k
  // belongs to ids[begin + k].
  for (size_t i = begin; i < end; ++i) request += ids[i] + "\n";
  std::string out;
  git_invocation what;
  what.args = git_args_in(root, {"cat-file", "--batch"});
  what.input = &request;
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // Each answer is "<id> <type> <size>\n<content>\n" or "<id> missing\n".
  size_t at = 0;
  for (size_t i = begin; i < end; ++i) {
    const size_t line_end = out.find('\n', at);
    if (line_end == std::string::npos) {
      *failure =
          failure_printf("git cat-file failed: its answer for %s is cut short", ids[i].c_str());
      return -1;
    }
    const std::string_view header(out.data() + at, line_end - at);
    at = line_end + 1;
    if (header.ends_with(" missing")) {
      // The visitor gets the index into the whole ids vector, not into the batch.
      each(i, false, {});
      continue;
    }
    // The size is the header's last field: for "<id> blob 12" it is 12. The content follows the
    // header line and is itself followed by a line feed, which at += size + 1 steps over.
    const size_t last_space = header.rfind(' ');
    const uint64_t size = strtoull(std::string(header.substr(last_space + 1)).c_str(), nullptr, 10);
    // The size must fit in what is left of the output, or the content would be read past its end.
    if (last_space == std::string_view::npos || size > out.size() - at) {
      *failure = failure_printf("git cat-file failed: unexpected answer for %s", ids[i].c_str());
      return -1;
    }
    each(i, true, std::string_view(out.data() + at, size));
    at += size + 1;
  }
  return 0;
}

}  // namespace

int resolve_commit(const char *root, const std::string &rev, std::string *id, mw_failure *failure) {
  git_invocation what;
  std::string out;
  // "^{commit}" makes rev-parse peel a tag to its commit and fail for a rev that names no commit.
  what.args = git_args_in(root, {"rev-parse", "--verify", "--quiet", rev + "^{commit}"});
  what.output = &out;
  // Exit status 1 and no message: there is no such commit.
  mw_failure ignored;
  // When rev-parse fails, rev-parse --git-dir tells whether root is a repository at all. If it is,
  // the rev simply names no commit and the answer is "" with 0. If not, that command's message
  // becomes the failure.
  if (run_git(what, &ignored) != 0) {
    what.args = git_args_in(root, {"rev-parse", "--git-dir"});
    what.output = nullptr;
    if (run_git(what, failure) != 0) return -1;
    id->clear();
    return 0;
  }
  *id = without_line_feed(out);
  return 0;
}

int list_tree(const char *root, const std::string &commit,
              std::unordered_map<std::string, tree_entry> *files, mw_failure *failure) {
  git_invocation what;
  std::string out;
  // -z ends each entry with a NUL and leaves paths unquoted; --full-tree lists paths from the top,
  // whatever the current directory.
  what.args = git_args_in(root, {"ls-tree", "-r", "-z", "--full-tree", commit});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // Entries are "<mode> <type> <id>\t<path>", each ended by a NUL.
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\0', at);
    if (end == std::string::npos) end = out.size();
    const std::string_view entry(out.data() + at, end - at);
    at = end + 1;
    const size_t tab = entry.find('\t');
    const size_t first = entry.find(' ');
    const size_t second = first == std::string_view::npos ? first : entry.find(' ', first + 1);
    // An entry without two spaces before its tab is skipped rather than failing the listing.
    // Example: "100644 blob <id>\tTalk/Main.mw" gives mode "100644", type "blob" and that id under
    // the path "Talk/Main.mw"; a repeated path keeps the last entry.
    if (tab == std::string_view::npos || second == std::string_view::npos || second > tab) continue;
    tree_entry e{std::string(entry.substr(0, first)),
                 std::string(entry.substr(first + 1, second - first - 1)),
                 std::string(entry.substr(second + 1, tab - second - 1))};
    (*files)[std::string(entry.substr(tab + 1))] = std::move(e);
  }
  return 0;
}

int read_objects(const char *root, const std::vector<std::string> &ids, const object_visitor &each,
                 mw_failure *failure) {
  // Example: 600 ids make the batches [0,256), [256,512) and [512,600). The first failing batch
  // stops the rest, and by then the visitor has already seen every earlier batch.
  for (size_t begin = 0; begin < ids.size(); begin += kObjectsPerBatch) {
    const size_t end = std::min(ids.size(), begin + kObjectsPerBatch);
    if (read_batch(root, ids, begin, end, each, failure) != 0) return -1;
  }
  return 0;
}

int noted_revisions(const char *root, const std::string &notes_ref, const std::string &commit,
                    std::unordered_map<uint32_t, std::string> *notes, mw_failure *failure) {
  git_invocation what;
  std::string out;
  // %N is each commit's note; a NUL closes it, as no note holds one.
  what.args = git_args_in(root, {"log", "--notes=" + notes_ref, "--format=%N%x00", commit, "--"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  constexpr std::string_view kKey = "mediawiki-revision: ";
  for (size_t begin = 0; begin < out.size();) {
    size_t end = out.find('\0', begin);
    if (end == std::string::npos) end = out.size();
    std::string_view note(out.data() + begin, end - begin);
    while (!note.empty() && note.front() == '\n') note.remove_prefix(1);
    // A key counts only at the note's start or right after a line feed. The first such key gives
    // the number, read from at most ten characters after it, and the whole note is stored under
    // it.
    for (size_t at = note.find(kKey); at != std::string_view::npos; at = note.find(kKey, at + 1)) {
      if (at != 0 && note[at - 1] != '\n') continue;
      const auto id = static_cast<uint32_t>(
          strtoul(std::string(note.substr(at + kKey.size(), 10)).c_str(), nullptr, 10));
      // emplace keeps the first note git log lists for a revision id; a later one with the same id
      // is dropped.
      notes->emplace(id, std::string(note));
      break;
    }
    begin = end + 1;
  }
  return 0;
}

int noted_uploads(const char *root, const std::string &notes_ref, const std::string &commit,
                  std::unordered_set<std::string> *keys, mw_failure *failure) {
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"log", "--notes=" + notes_ref, "--format=%N", commit, "--"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // A note's lines are its own: a key on a line of its own starts one.
  constexpr std::string_view kKey = "mediawiki-upload: ";
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    // Only a key at the start of a line counts. The rest of that line, up to its line feed, is the
    // stored key, and the set keeps each key once.
    if (out.compare(at, kKey.size(), kKey) == 0)
      keys->insert(out.substr(at + kKey.size(), end - at - kKey.size()));
    at = end + 1;
  }
  return 0;
}
