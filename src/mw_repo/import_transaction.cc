/*
 * Makes an import's ref moves atomic and recoverable. commit first writes a journal durably, then
 * moves the branch and refs/notes/tessel in one update-ref transaction, then installs the index
 * and page files under the index lock, and removes the journal last. recover reads that journal
 * back, completes whichever ref has not moved, deletes the staged refs and replays the work-tree
 * change from a diff of the two heads. lock_index must run before commit, which writes the index
 * under git_dir_. A separate mark file guards command-engine imports, which commit straight onto
 * the branch.
 */
#include "mw_repo/import_transaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_repo/work_tree_sync.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

namespace {

// What an index lock of an import holds, so that the next import knows it
// for one a killed import left.
constexpr std::string_view kIndexLockMark = "tessel import, pid ";
// Used in place of a missing old head, so diff-tree lists every file of the new head as added.
constexpr char kEmptyTree[] = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";

// The refs an import moves, as the journal names them. "" for a commit
// that does not exist.
struct journal {
  // decode accepts a journal only when branch and new_head are set; old_head is "" when the branch
  // did not exist.
  std::string branch, old_head, new_head;
  std::string old_notes, new_notes;
  std::string staged_branch, staged_notes;
  std::string work_tree;  // "" when the work tree does not follow the branch
};

std::string journal_path(const std::string &common_dir) { return common_dir + "/tessel/pending"; }
std::string commands_mark_path(const std::string &common_dir) {
  return common_dir + "/tessel/commands-import";
}

// Writes a version line, then one "key value" line per field in the order decode expects; an empty
// value is written as "-", e.g. "old -".
std::string encode(const journal &j) {
  const auto line = [](const char *key, const std::string &value) {
    return std::string(key) + " " + (value.empty() ? "-" : value) + "\n";
  };
  return "tessel pending import 1\n" + line("branch", j.branch) + line("old", j.old_head) +
         line("new", j.new_head) + line("notes-old", j.old_notes) + line("notes-new", j.new_notes) +
         line("staged", j.staged_branch) + line("staged-notes", j.staged_notes) +
         line("work-tree", j.work_tree);
}

// Reads the lines strictly in encode's order, checking each key against its position; any missing
// line, wrong key or other version rejects the journal. "-" reads back as "".
bool decode(const std::string &text, journal *j) {
  std::string *fields[] = {&j->branch,    &j->old_head,      &j->new_head,     &j->old_notes,
                           &j->new_notes, &j->staged_branch, &j->staged_notes, &j->work_tree};
  const char *keys[] = {"branch",    "old",    "new",          "notes-old",
                        "notes-new", "staged", "staged-notes", "work-tree"};
  size_t at = text.find('\n');
  if (text.compare(0, at, "tessel pending import 1") != 0) return false;
  for (size_t i = 0; i < std::size(keys); ++i) {
    if (at == std::string::npos) return false;
    const size_t begin = at + 1;
    at = text.find('\n', begin);
    const std::string line = text.substr(begin, at == std::string::npos ? at : at - begin);
    const size_t space = line.find(' ');
    if (space == std::string::npos || line.compare(0, space, keys[i]) != 0) return false;
    const std::string value = line.substr(space + 1);
    *fields[i] = value == "-" ? "" : value;
  }
  return !j->branch.empty() && !j->new_head.empty();
}

// Writes path whole or not at all, and makes it last.
int write_durably(const std::string &path, const std::string &text) {
  // The text goes to path.new, is synced, and only then is renamed over path, so a reader finds
  // either the old file or the new one whole.
  const std::string temporary = path + ".new";
  unique_fd fd(
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd.valid()) return errno;
  int rc = write_all(fd.get(), text.data(), text.size());
  if (rc == 0 && fsync(fd.get()) != 0) rc = errno;
  fd.reset();
  if (rc == 0 && rename(temporary.c_str(), path.c_str()) != 0) rc = errno;
  if (rc != 0) {
    unlink(temporary.c_str());
    return rc;
  }
  const std::string dir = path.substr(0, path.rfind('/'));
  unique_fd dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.valid()) fsync(dir_fd.get());
  return 0;
}

// An all-zero id as long as the new one; as the old value of an update, it requires that the ref
// not exist yet.
std::string zero_id_like(const std::string &id) { return std::string(id.size(), '0'); }

// One ref transaction: every update from its old commit ("" for none) to
// its new one, every deletion; all or none.
int move_refs(const char *root, const std::vector<const std::string *> &updates,
              const std::vector<std::string> &deletions, mw_failure *failure) {
  // updates holds triples of ref, old commit and new commit. update-ref takes the new value first,
  // e.g. "update refs/heads/main B A" moves main to B only if it is still at A.
  std::string request = "start\n";
  for (size_t i = 0; i + 2 < updates.size(); i += 3) {
    const std::string &ref = *updates[i];
    const std::string &from = *updates[i + 1];
    const std::string &to = *updates[i + 2];
    request += "update ";
    request += ref;
    request += ' ';
    request += to;
    request += ' ';
    request += from.empty() ? zero_id_like(to) : from;
    request += '\n';
  }
  for (const std::string &ref : deletions) request += "delete " + ref + "\n";
  // prepare locks and checks every ref before commit applies any of them, so a concurrent change
  // fails the whole request.
  request += "prepare\ncommit\n";
  git_invocation what;
  std::string out;
  what.args = git_args_in(root, {"update-ref", "--stdin"});
  what.input = &request;
  what.output = &out;
  return run_git(what, failure);
}

// A changed file of a diff between two commits: its blob at the newer
// one ("" when removed), and at the older one ("" when added).
struct changed_file {
  std::string path, old_blob, new_blob;
};

int changed_files(const char *root, const std::string &from, const std::string &to,
                  std::vector<changed_file> *files, mw_failure *failure) {
  git_invocation what;
  std::string out;
  // -z keeps paths unquoted, and --no-renames reports a rename as a deletion plus an addition, so
  // each entry carries exactly one path.
  what.args = git_args_in(
      root, {"diff-tree", "-r", "-z", "--no-renames", from.empty() ? kEmptyTree : from, to, "--"});
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  // ":<mode> <mode> <old> <new> <status>\0<path>\0" each.
  for (size_t at = 0; at < out.size();) {
    const size_t head_end = out.find('\0', at);
    if (head_end == std::string::npos) break;
    const std::string head = out.substr(at, head_end - at);
    const size_t path_end = out.find('\0', head_end + 1);
    if (path_end == std::string::npos) break;
    changed_file file;
    file.path = out.substr(head_end + 1, path_end - head_end - 1);
    at = path_end + 1;
    char old_id[65] = "", new_id[65] = "", status = 0;
    // %64s fits SHA-256 ids, and an unparsable header skips its entry. A deleted file keeps no new
    // blob, and an added one keeps no old blob.
    if (sscanf(head.c_str(), ":%*o %*o %64s %64s %c", old_id, new_id, &status) != 3) continue;
    if (status != 'D') file.new_blob = new_id;
    if (status != 'A') file.old_blob = old_id;
    files->push_back(std::move(file));
  }
  return 0;
}

// Refuses when the owner has changed one of files in the work tree since
// the import was cut short: each holds what the branch had before or what
// it has now, or is missing.
int refuse_changed_since(const import_target &target, const std::vector<changed_file> &files,
                         mw_failure *failure) {
  std::vector<const changed_file *> present;
  std::string request;
  for (const changed_file &file : files) {
    if (access((std::string(target.root) + "/" + file.path).c_str(), F_OK) != 0) continue;
    present.push_back(&file);
    request += file.path + "\n";
  }
  if (present.empty()) return 0;
  git_invocation what;
  std::string out;
  // --stdin-paths prints one id per line in request order, which is the order present keeps;
  // --no-filters hashes the bytes as they lie.
  what.args = git_args_in(target.root, {"hash-object", "--no-filters", "--stdin-paths"});
  what.input = &request;
  what.output = &out;
  if (run_git(what, failure) != 0) return -1;
  size_t at = 0;
  for (const changed_file *file : present) {
    const size_t end = out.find('\n', at);
    const std::string id = out.substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    // Either state is fine: the old one if the work tree was not yet touched, the new one if it
    // was already written.
    if (id == file->new_blob || id == file->old_blob) continue;
    *failure = failure_printf(
        "Cannot finish the import into %s that was cut short: %s%c%s has changed since; "
        "move your version away (or git checkout it) and run the import again",
        target.root, target.root, kPathSep, file->path.c_str());
    return -1;
  }
  return 0;
}

}  // namespace

namespace {

// A command-engine import cut short, as its mark tells: -1 with what to do
// when it made commits; 0 otherwise, *stale set when there is a mark that
// no longer matters (it committed nothing).
int commands_cut_short(const char *root, const std::string &common_dir, bool *stale,
                       mw_failure *failure) {
  *stale = false;
  // The mark reads "BRANCH HEAD\n", with "-" when the branch had no commit as the run began.
  const std::string mark = commands_mark_path(common_dir);
  bool found = false;
  const std::string text = read_whole_file(mark, &found);
  if (!found) return 0;
  const size_t space = text.find(' ');
  const std::string branch = text.substr(0, space);
  std::string began = space == std::string::npos ? "" : text.substr(space + 1);
  while (!began.empty() && began.back() == '\n') began.pop_back();
  if (began == "-") began.clear();
  std::string head;
  if (git_resolve_ref(root, branch, &head, failure) != 0) return -1;
  // The branch is still where the run began, so the run committed nothing and its mark no longer
  // matters.
  if (head == began) {
    *stale = true;
    return 0;
  }
  const char *short_branch =
      branch.rfind("refs/heads/", 0) == 0 ? branch.c_str() + strlen("refs/heads/") : branch.c_str();
  // With no commit to go back to, the advice deletes the branch; otherwise it resets the branch to
  // the commit the run began from.
  if (began.empty())
    *failure = failure_printf(
        "Cannot import into %s: an import with --engine=commands into %s was cut short, and "
        "its commits carry no notes, so they would be made again; remove them (git -C %s "
        "update-ref -d %s, then git -C %s read-tree --empty if the branch is checked out), "
        "remove %s, and run the import again",
        root, short_branch, root, branch.c_str(), root, mark.c_str());
  else
    *failure = failure_printf(
        "Cannot import into %s: an import with --engine=commands into %s was cut short after "
        "%s, and its commits carry no notes, so they would be made again; remove them "
        "(git -C %s reset --keep %s on that branch), remove %s, and run the import again",
        root, short_branch, began.c_str(), root, began.c_str(), mark.c_str());
  return -1;
}

}  // namespace

int import_transaction::recover_commands_import(mw_failure *failure) {
  bool stale = false;
  if (commands_cut_short(target_.root, common_dir_, &stale, failure) != 0) return -1;
  if (stale) unlink(commands_mark_path(common_dir_).c_str());
  return 0;
}

int look_up_unfinished_import(const char *root, bool *pending, mw_failure *failure) {
  *pending = false;
  // A root that cannot be opened, or that holds no repository, has nothing unfinished.
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() || git_repository_kind(root, fd.get()) == repository_kind::none) return 0;
  std::string common_dir;
  if (git_common_directory(root, &common_dir, failure) != 0) return -1;
  bool stale = false;
  if (commands_cut_short(root, common_dir, &stale, failure) != 0) return -1;
  *pending = access(journal_path(common_dir).c_str(), F_OK) == 0;
  return 0;
}

import_transaction::~import_transaction() {
  if (index_locked_) unlock_index();
}

// No allocation here: it runs in the destructor, also while an exception
// (std::bad_alloc) unwinds.
int import_transaction::unlock_index() {
  // The flag is cleared first so the destructor never unlinks twice; a lock that is already gone
  // counts as released.
  index_locked_ = false;
  return unlink(index_lock_.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int import_transaction::lock_index(mw_failure *failure) {
  // Without a checked-out branch no index follows the branch, so there is nothing to lock.
  if (!target_.checked_out) return 0;
  if (git_dir_.empty() && git_directory(target_.root, &git_dir_, failure) != 0) return -1;
  const std::string lock = git_dir_ + "/index.lock";
  index_lock_ = lock;
  // O_EXCL makes the same claim that git's own commands make on index.lock, so only one of them
  // can hold it.
  unique_fd fd(open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd.valid()) {
    if (errno == EEXIST)
      *failure = failure_printf(
          "Cannot import into %s: %s exists: another git process seems to be running in this "
          "repository; if none is, remove that file and run the import again",
          target_.root, lock.c_str());
    else
      *failure = failure_printf("Cannot create %s: %s", lock.c_str(), strerror(errno));
    return -1;
  }
  // Set before the mark is written, so even after a failed write the destructor still removes the
  // file.
  index_locked_ = true;
  // The pid mark is what recover's drop_dead_index_lock matches to tell an import's lock apart
  // from another git process's.
  const std::string mark = std::string(kIndexLockMark) + std::to_string(getpid()) + "\n";
  if (const int rc = write_all(fd.get(), mark.data(), mark.size()); rc != 0) {
    *failure = failure_printf("Cannot write %s: %s", lock.c_str(), strerror(rc));
    return -1;
  }
  return 0;
}

// The index is written into a copy, which then takes its place: git's own
// way, under the lock held since before fast-import started.
int import_transaction::install_index(const mw_store_t *store, const head_files &files,
                                      mw_failure *failure) {
  const std::string index = git_dir_ + "/index";
  const std::string copy = git_dir_ + "/index.tessel";
  std::error_code ec;
  std::filesystem::remove(copy, ec);
  if (std::filesystem::exists(index, ec) &&
      !std::filesystem::copy_file(index, copy, std::filesystem::copy_options::overwrite_existing,
                                  ec)) {
    *failure = failure_printf("Cannot write %s: %s", copy.c_str(), ec.message().c_str());
    return -1;
  }
  if (check_out_page_files(target_, store, files, copy, failure) != 0) {
    std::filesystem::remove(copy, ec);
    return -1;
  }
  // The rename replaces the index in one step; if check_out_page_files wrote no copy, the index
  // stays as it was.
  if (std::filesystem::exists(copy, ec) && rename(copy.c_str(), index.c_str()) != 0) {
    *failure = failure_printf("Cannot write %s: %s", index.c_str(), strerror(errno));
    return -1;
  }
  return 0;
}

int import_transaction::commit(const std::string &old_head, const std::string &staged_branch,
                               const std::string &old_notes, const std::string &staged_notes,
                               const mw_store_t *store, const head_files &files,
                               mw_failure *failure) {
  const char *root = target_.root;
  journal j;
  j.branch = target_.branch_ref;
  j.old_head = old_head;
  j.old_notes = old_notes;
  j.staged_branch = staged_branch;
  j.staged_notes = staged_notes;
  // The staged refs hold the commits fast-import wrote; an empty staged branch means it wrote
  // nothing, so nothing moves.
  if (git_resolve_ref(root, staged_branch, &j.new_head, failure) != 0 ||
      git_resolve_ref(root, staged_notes, &j.new_notes, failure) != 0)
    return -1;
  if (j.new_head.empty()) return 0;  // nothing was written
  if (j.new_notes.empty()) j.new_notes = old_notes;
  if (target_.checked_out) {
    std::error_code ec;
    // Stored absolute and normalised, so recover can compare it with its own root.
    j.work_tree = std::filesystem::absolute(root, ec).lexically_normal().string();
  }
  const std::string pending = journal_path(common_dir_);
  // The journal is durable before any ref moves, so a kill after the transaction always finds it.
  if (const int rc = write_durably(pending, encode(j)); rc != 0) {
    *failure = failure_printf("Cannot write %s: %s", pending.c_str(), strerror(rc));
    return -1;
  }
  const std::string notes_ref = kNotesRef;
  if (move_refs(root, {&j.branch, &j.old_head, &j.new_head, &notes_ref, &j.old_notes, &j.new_notes},
                {staged_branch, staged_notes}, failure) != 0) {
    // The transaction is all or none, so on failure the refs are as they were and the journal is
    // no longer needed.
    unlink(pending.c_str());
    return -1;
  }
  if (target_.checked_out) {
    // A failure here keeps the journal, so the next import's recover brings the index and the work
    // tree to the new head.
    if (install_index(store, files, failure) != 0) return -1;
    unlock_index();
  }
  // The journal is removed only once the work tree is in place; its absence marks the import
  // finished.
  unlink(pending.c_str());
  return 0;
}

int import_transaction::mark_commands_import(const std::string &head, mw_failure *failure) {
  const std::string mark = commands_mark_path(common_dir_);
  // E.g. "refs/heads/main -\n" when the branch had no commit yet; it is written durably so a kill
  // at any later point still finds it.
  const std::string text = target_.branch_ref + " " + (head.empty() ? "-" : head) + "\n";
  if (const int rc = write_durably(mark, text); rc != 0) {
    *failure = failure_printf("Cannot write %s: %s", mark.c_str(), strerror(rc));
    return -1;
  }
  return 0;
}

void import_transaction::unmark_commands_import() {
  unlink(commands_mark_path(common_dir_).c_str());
}

int import_transaction::recover(mw_failure *failure) {
  const char *root = target_.root;
  // A cut-short command-engine import that committed is refused before the journal is looked at.
  if (recover_commands_import(failure) != 0) return -1;
  if (target_.checked_out && git_directory(root, &git_dir_, failure) != 0) return -1;
  const std::string pending = journal_path(common_dir_);
  bool found = false;
  const std::string text = read_whole_file(pending, &found);
  // An index lock a killed import left: the import lock is ours, so the
  // import that wrote it has gone.
  const auto drop_dead_index_lock = [&] {
    if (git_dir_.empty()) return;
    bool there = false;
    const std::string lock = git_dir_ + "/index.lock";
    // Only a lock that starts with kIndexLockMark is removed; a lock held by another git process
    // is left alone.
    if (read_whole_file(lock, &there).rfind(kIndexLockMark, 0) == 0) unlink(lock.c_str());
  };
  if (!found) {
    drop_dead_index_lock();
    return 0;
  }
  journal j;
  if (!decode(text, &j)) {
    *failure = failure_printf(
        "Cannot import into %s: %s is not what an import writes; remove it and run again", root,
        pending.c_str());
    return -1;
  }
  std::string head, notes;
  if (git_resolve_ref(root, j.branch, &head, failure) != 0 ||
      git_resolve_ref(root, kNotesRef, &notes, failure) != 0)
    return -1;
  // Each ref must stand at its old or its new commit. E.g. for a journal with old A, new B and
  // notes N0 to N1, a branch at B with notes at N0 leaves only the notes update to do.
  const bool head_before = head == j.old_head, head_after = head == j.new_head;
  const bool notes_before = notes == j.old_notes, notes_after = notes == j.new_notes;
  if (head_before && notes_before) {
    // Cut short before the refs moved: the work tree is as it was.
    unlink(pending.c_str());
    drop_dead_index_lock();
    return 0;
  }
  if (!(head_before || head_after) || !(notes_before || notes_after)) {
    *failure = failure_printf(
        "Cannot import into %s: an import cut short meant to move %s to %s and "
        "refs/notes/tessel to %s, and they have moved since; check the work tree "
        "with git status, then remove %s and run the import again",
        root, j.branch.c_str(), j.new_head.c_str(), j.new_notes.c_str(), pending.c_str());
    return -1;
  }
  const std::string notes_ref = kNotesRef;
  std::vector<const std::string *> updates;
  if (!head_after) updates.insert(updates.end(), {&j.branch, &j.old_head, &j.new_head});
  if (!notes_after) updates.insert(updates.end(), {&notes_ref, &j.old_notes, &j.new_notes});
  // The remaining updates check their old commits again, so a change made meanwhile fails without
  // moving anything.
  if (!updates.empty() && move_refs(root, updates, {}, failure) != 0) return -1;
  std::vector<std::string> staged;
  for (const std::string *ref : {&j.staged_branch, &j.staged_notes})
    if (!ref->empty()) staged.push_back(*ref);
  if (!staged.empty() && move_refs(root, {}, staged, failure) != 0) return -1;
  if (!j.work_tree.empty()) {
    std::error_code ec;
    const std::string here = std::filesystem::absolute(root, ec).lexically_normal().string();
    // Page files may be written only by an import into the same branch of the same checkout.
    if (!target_.checked_out || target_.branch_ref != j.branch || here != j.work_tree) {
      *failure = failure_printf(
          "Cannot import into %s: an import into %s was cut short before its work tree "
          "followed %s; run that import again first",
          root, j.work_tree.c_str(), j.branch.c_str());
      return -1;
    }
    std::vector<changed_file> changed;
    // The diff of the two heads names the files the import changed; any file the owner has edited
    // since stops the repair before anything is written.
    if (changed_files(root, j.old_head, j.new_head, &changed, failure) != 0 ||
        refuse_changed_since(target_, changed, failure) != 0)
      return -1;
    head_files files;
    // Deleted files become removals, and the rest take their blob at the new head; install_index
    // is given no store here.
    for (changed_file &file : changed) {
      if (file.new_blob.empty())
        files.removals.insert(std::move(file.path));
      else
        files.blobs.emplace(std::move(file.path), std::move(file.new_blob));
    }
    if (install_index(nullptr, files, failure) != 0) return -1;
    drop_dead_index_lock();
  }
  // The journal goes last, so a kill during the repair leaves it in place and the repair runs
  // again.
  unlink(pending.c_str());
  return 0;
}
