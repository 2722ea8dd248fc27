/*
 * Tells, for each page path, how the index and the work tree differ from the head commit.
 * read_index parses git ls-files output into a map from path to its entry.
 * find_uncommitted_changes compares each entry's id and mode with head_tree. Then, for a regular
 * file not marked skip-worktree, work_tree_change hashes the file on disk into a git blob id with
 * blob_id_of and compares it with the index's id. The work tree is therefore judged against the
 * index, not against the head commit, and each path with a difference gives one line.
 */
#include "mw_repo/uncommitted_changes.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "platform/nofollow_files.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

namespace {

// mode and id are kept as git prints them, in octal and hex text. unmerged is set when any stage
// of the path is nonzero, and skip_work_tree when ls-files tags the entry 'S'.
struct index_entry {
  std::string mode;
  std::string id;
  bool unmerged = false;
  bool skip_work_tree = false;
};

// "git ls-files -s -t -z": "T MODE ID STAGE\tPATH", each ended by a NUL.
int read_index(const char *root, std::unordered_map<std::string, index_entry> *index,
               mw_failure *failure) {
  git_invocation what;
  std::string out;
  // --no-optional-locks keeps git from taking the index lock for optional work such as refreshing
  // the index, so reading does not write.
  what.args = git_args_in(root, {"--no-optional-locks", "ls-files", "-s", "-t", "-z"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  std::string_view rest = out;
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    const std::string_view entry = rest.substr(0, end);
    // The last entry may lack its NUL; npos then takes the rest and ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const size_t tab = entry.find('\t');
    const size_t mode_at = entry.find(' ');
    // An entry is skipped unless it has a tab and a one-character tag followed by a space, as in
    // "H 100644 <id> 0\tFoo.wiki".
    if (tab == std::string_view::npos || mode_at != 1) continue;
    const std::string_view fields = entry.substr(2, tab - 2);  // "MODE ID STAGE"
    const size_t id_at = fields.find(' ');
    // The stage is after the last space and the id between the first and last spaces. Fewer than
    // two spaces fail the test below, and the entry is skipped.
    const size_t stage_at = fields.rfind(' ');
    if (id_at == std::string_view::npos || stage_at <= id_at) continue;
    // An unmerged path is listed once per stage and reuses the same map slot. unmerged therefore
    // accumulates with ||, and mode and id end as the last stage listed.
    index_entry &known = (*index)[std::string(entry.substr(tab + 1))];
    known.mode = std::string(fields.substr(0, id_at));
    known.id = std::string(fields.substr(id_at + 1, stage_at - id_at - 1));
    known.unmerged = known.unmerged || fields.substr(stage_at + 1) != "0";
    known.skip_work_tree = entry[0] == 'S';
  }
  return 0;
}

struct digest_context_free {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// The id git gives the bytes of file as a blob, in the object format of
// like (an id of the repository: 40 hex digits for SHA-1, 64 for SHA-256);
// "" when the file cannot be read whole. *error receives errno.
std::string blob_id_of(int file, const std::string &like, int *error) {
  *error = 0;
  struct stat st {};
  if (fstat(file, &st) != 0) {
    *error = errno;
    return "";
  }
  std::unique_ptr<EVP_MD_CTX, digest_context_free> context(EVP_MD_CTX_new());
  // A 64-character id means a SHA-256 repository; any other length is hashed with SHA-1.
  const EVP_MD *kind = like.size() == 64 ? EVP_sha256() : EVP_sha1();
  if (!context || EVP_DigestInit_ex(context.get(), kind, nullptr) != 1) return "";
  // git hashes "blob <size>\0" followed by the bytes. For example, a 5-byte file starts with "blob
  // 5\0". The size is taken from fstat before reading.
  const std::string header = "blob " + std::to_string(st.st_size) + std::string(1, '\0');
  EVP_DigestUpdate(context.get(), header.data(), header.size());
  char buffer[1 << 16];
  uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(file, buffer, sizeof buffer);
    // A read cut short by a signal is retried, not reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = errno;
      return "";
    }
    if (got == 0) break;
    EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(got));
    total += static_cast<uint64_t>(got);
  }
  // A file that changed size while it was read is told as changed.
  if (total != static_cast<uint64_t>(st.st_size)) return "changing";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Each byte gives two lowercase hex digits, high nibble first: 0xa3 gives "a3".
  for (unsigned int i = 0; i < size; ++i) {
    id += kHex[digest[i] >> 4];
    id += kHex[digest[i] & 15];
  }
  return id;
}

// Only these modes are hashed; other modes, such as 120000 for symbolic links, are not compared
// with the work tree.
bool regular_mode(const std::string &mode) { return mode == "100644" || mode == "100755"; }

// What the work tree holds at path against the index's entry; "" when it
// holds the entry's bytes.
int work_tree_change(const char *root, int root_fd, const std::string &path,
                     const index_entry &entry, std::string *change, mw_failure *failure) {
  change->clear();
  unique_fd file;
  const int rc = open_file_at(root_fd, path, &file);
  // ENOTDIR is also counted as deleted: it comes when a folder part of the path is no folder.
  if (rc == ENOENT || rc == ENOTDIR) {
    *change = "deleted from the work tree, not committed";
    return 0;
  }
  // These codes are reported as a difference in the tree, not as a failure to read.
  if (rc == ELOOP || rc == EINVAL) {
    *change = "not a regular file in the work tree";
    return 0;
  }
  if (rc != 0) {
    *failure = failure_printf("cannot read %s%c%s: %s", root, kPathSep, path.c_str(), strerror(rc));
    return -1;
  }
  int error = 0;
  const std::string id = blob_id_of(file.get(), entry.id, &error);
  if (error != 0) {
    *failure =
        failure_printf("cannot read %s%c%s: %s", root, kPathSep, path.c_str(), strerror(error));
    return -1;
  }
  // An empty id with no error means the digest could not be set up or finished.
  if (id.empty()) {
    *failure = failure_printf("cannot hash %s%c%s", root, kPathSep, path.c_str());
    return -1;
  }
  if (id != entry.id) *change = "changed in the work tree, not committed";
  return 0;
}

}  // namespace

int find_uncommitted_changes(const char *root, int root_fd, const std::vector<std::string> &paths,
                             const std::unordered_map<std::string, tree_entry> &head_tree,
                             std::vector<std::string> *changes, mw_failure *failure) {
  std::unordered_map<std::string, index_entry> index;
  if (read_index(root, &index, failure) != 0) return -1;
  for (const std::string &path : paths) {
    const auto committed = head_tree.find(path);
    const auto staged = index.find(path);
    std::string line;
    // A path in neither head_tree nor the index gives no line.
    if (staged == index.end()) {
      if (committed != head_tree.end()) line = "its removal is staged, not committed";
    } else if (staged->second.unmerged) {
      line = "unmerged in the index";
    } else {
      const index_entry &entry = staged->second;
      if (committed == head_tree.end())
        line = "added to the index, not committed";
      else if (committed->second.id != entry.id || committed->second.mode != entry.mode)
        line = "a change is staged, not committed";
      std::string change;
      // When a staged line and a work tree line both apply, they are joined: "a change is staged,
      // not committed; changed in the work tree, not committed".
      if (regular_mode(entry.mode) && !entry.skip_work_tree) {
        if (work_tree_change(root, root_fd, path, entry, &change, failure) != 0) return -1;
        if (!change.empty()) line += (line.empty() ? "" : "; ") + change;
      }
    }
    if (line.empty()) continue;
    // The line reads "Foo.wiki: <what differs>", and lines are pushed in the order of paths.
    std::string change = path;
    change += ": ";
    change += line;
    changes->push_back(std::move(change));
  }
  return 0;
}
