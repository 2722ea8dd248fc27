/*
 * Keeps what lets an interrupted import resume, and clears what a killed one left.
 * import_fingerprint turns a plan and its target into a text that resume_state writes with start
 * and compares with belongs_to. read_marks and confirmed_commits read back the marks and progress
 * files, and commits_held turns the marks into a count of commits done. record_fast_import_start
 * and remove_dead_fast_imports_packs work as a pair through a record in <git dir>/tessel, which
 * forget_fast_import_start drops. discard_checkpoints removes the state directory, that record
 * and, through discard_work_refs, the two checkpoint refs, in that order.
 */
#include "mw_repo/resume_state.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "mw_git/fast_import_stream.h"
#include "mw_git/fast_writer.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/history_plan.h"
#include "mw_store/store.h"
#include "platform/nofollow_files.h"
#include "platform/platform.h"

namespace {

constexpr char kStateDir[] = "/tessel/resume/";

// FNV-1a, 64 bits: enough to tell two plans apart, and stable everywhere.
class fingerprint_hash {
 public:
  // Each byte is xored in and then multiplied by the 64-bit FNV prime, starting from the offset
  // basis held in value_.
  void add(const void *bytes, size_t len) {
    const auto *p = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < len; ++i) {
      value_ ^= p[i];
      value_ *= 0x100000001b3ULL;
    }
  }
  // The number's eight bytes are hashed as they lie in memory.
  void add(uint64_t number) { add(&number, sizeof number); }
  // The terminating NUL is hashed too, so adding "ab" then "c" and adding "a" then "bc" give
  // different hashes.
  void add(const char *text) { add(text, strlen(text) + 1); }
  std::string hex() const {
    char out[17];
    // Always sixteen lowercase hex digits, zero-padded.
    snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(value_));
    return out;
  }

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
};

// "refs/heads/main" gives "heads/main"; a name without the "refs/" prefix stays as it is.
std::string under_refs(const std::string &branch_ref) {
  return branch_ref.compare(0, 5, "refs/") == 0 ? branch_ref.substr(5) : branch_ref;
}

}  // namespace

std::string checkpoint_ref(const std::string &branch_ref) {
  return "refs/tessel/import/" + under_refs(branch_ref);
}

std::string checkpoint_notes_ref(const std::string &branch_ref) {
  return "refs/tessel/import-notes/" + under_refs(branch_ref);
}

std::string import_fingerprint(const history_plan &plan, const stream_target &where) {
  const mw_store_t &store = plan.store();
  fingerprint_hash hash;
  hash.add(store.file_size);
  // Where a cut dump's reading stopped, which for a dump an import takes is
  // always 0: the word stays so that imports interrupted before keep their
  // fingerprints and resume.
  hash.add(uint64_t{0});
  hash.add(plan.commits());
  for (size_t i = 0; i < store.revisions.size(); ++i) {
    const mw_revision_t &rev = plan.ordered_revision(i);
    // One word per revision: the revision id in the high 32 bits, the page id in the low 32.
    hash.add((uint64_t{rev.rev_id} << 32) | rev.page_id);
    hash.add(mw_store_timestamp(&store, rev).text);
    // The deleted field shifted up one bit, and bit 0 set when the plan takes revision i.
    hash.add((uint64_t{rev.deleted} << 1) | (plan.takes(i) ? 1 : 0));
  }
  for (const mw_page_t &page : store.pages) {
    hash.add((uint64_t{page.page_id} << 32) | static_cast<uint32_t>(page.namespace_id));
    hash.add(page.title);
  }
  // The result is text that belongs_to compares byte for byte: four labelled lines, then
  // where.record as it stands. A change to the branch, either parent, the plan's hash or the
  // record therefore starts the import afresh.
  return "branch " + where.branch_ref + "\nparent " + where.parent + "\nnotes " +
         where.notes_parent + "\nplan " + hash.hex() + "\n" + where.record;
}

// For git_dir "/r/.git" and "refs/heads/main" the directory is "/r/.git/tessel/resume/heads/main",
// holding marks, progress and import.
resume_state::resume_state(const std::string &git_dir, const std::string &branch_ref)
    : dir_(git_dir + kStateDir + under_refs(branch_ref)),
      marks_(dir_ + "/marks"),
      progress_(dir_ + "/progress"),
      fingerprint_(dir_ + "/import") {}

bool resume_state::belongs_to(const std::string &fingerprint) const {
  return read_whole_file(fingerprint_) == fingerprint;
}

void resume_state::remove_stale_marks_lock() const {
  std::error_code ec;
  std::filesystem::remove(marks_ + ".lock", ec);
}

int resume_state::start(const std::string &fingerprint) {
  remove_stale_marks_lock();
  std::error_code ec;
  // The old marks and progress go before the new fingerprint is written, so an earlier import's
  // files are not taken for this one's.
  std::filesystem::remove(marks_, ec);
  std::filesystem::remove(progress_, ec);
  std::filesystem::create_directories(dir_, ec);
  if (ec) return ec.value();
  // Writing a ".new" file and renaming it over the old one leaves the fingerprint file either as
  // it was or whole, never half written.
  const std::string temporary = fingerprint_ + ".new";
  FILE *f = fopen(temporary.c_str(), "wb");
  if (f == nullptr) return errno;
  const bool written = fwrite(fingerprint.data(), 1, fingerprint.size(), f) == fingerprint.size();
  // errno may still be 0 after a short write; EIO is returned then.
  if (fclose(f) != 0 || !written) return errno != 0 ? errno : EIO;
  std::filesystem::rename(temporary, fingerprint_, ec);
  return ec ? ec.value() : 0;
}

void resume_state::read_marks(std::vector<bool> *held) const {
  held->clear();
  const std::string text = read_whole_file(marks_);
  // ":<mark> <object id>" a line.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text[at] == ':') {
      const uint64_t mark = strtoull(text.c_str() + at + 1, nullptr, 10);
      // Only marks from 1 up to below 2^33 are kept, and lines not starting with ':' are skipped,
      // which bounds the vector's size. Example: ":7 <id>" grows held to eight entries and sets
      // held[7].
      if (mark > 0 && mark < (uint64_t{1} << 33)) {
        if (held->size() <= mark) held->resize(mark + 1, false);
        (*held)[mark] = true;
      }
    }
    at = end + 1;
  }
}

void resume_state::remove() const {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  // The directories above it, up to and with "tessel", when nothing else
  // is left in them.
  for (std::filesystem::path up = std::filesystem::path(dir_).parent_path(); !up.empty();
       up = up.parent_path()) {
    // Stops at the first directory that is not removed, because it is not empty or not there, and
    // right after removing "tessel". Example: once ".../tessel/resume/heads/main" is gone,
    // "heads", "resume" and "tessel" follow only while each is empty.
    if (!std::filesystem::remove(up, ec) || up.filename() == "tessel") return;
  }
}

size_t resume_state::confirmed_commits() const {
  const std::string text = read_whole_file(progress_);
  constexpr char kLine[] = "progress tessel-checkpoint ";
  // rfind takes the last such line, so after "... 5000" and then "... 10000" the answer is 10000;
  // with no such line it is 0.
  const size_t at = text.rfind(kLine);
  return at == std::string::npos ? 0 : strtoull(text.c_str() + at + strlen(kLine), nullptr, 10);
}

void remove_killed_writers_leftovers(const std::string &git_dir, const std::string &pack_dir,
                                     const std::string &branch_ref) {
  std::error_code ec;
  const std::string work_ref = checkpoint_ref(branch_ref);
  for (auto it = std::filesystem::directory_iterator(git_dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("fast_import_crash_", 0) != 0) continue;
    const std::string report = read_whole_file(it->path().string());
    // Only reports that name this branch's checkpoint ref followed by a line feed are removed;
    // another branch's stay.
    if (report.find(work_ref + "\n") != std::string::npos) std::filesystem::remove(it->path(), ec);
  }
  for (auto it = std::filesystem::directory_iterator(pack_dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Keeps only names ending in ".keep"; the size check comes first so the compare never starts
    // before the name.
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".keep") != 0) continue;
    // What fast-import writes into the .keep of a pack it has not finished
    // with; a pack kept for another reason says something else.
    if (read_whole_file(it->path().string()).rfind("fast-import", 0) == 0)
      std::filesystem::remove(it->path(), ec);
  }
}

namespace {

std::string fast_import_record(const std::string &git_dir) {
  return git_dir + "/tessel/fast-import-packs";
}

}  // namespace

void record_fast_import_start(const std::string &git_dir, const std::string &pack_dir) {
  std::string text;
  // One temporary pack name a line. When the directory or file cannot be made, no record is
  // written and the next import removes nothing.
  for (const std::string &name : temporary_packs(pack_dir)) text += name + "\n";
  std::error_code ec;
  std::filesystem::create_directories(git_dir + "/tessel", ec);
  FILE *f = fopen(fast_import_record(git_dir).c_str(), "wbe");
  if (f == nullptr) return;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

void remove_dead_fast_imports_packs(const std::string &git_dir, const std::string &pack_dir) {
  const std::string record = fast_import_record(git_dir);
  std::error_code ec;
  if (!std::filesystem::exists(record, ec)) return;
  // The added leading line feed lets every recorded name, the first too, be matched as
  // "\n<name>\n". A temporary pack not in the record came after it was written and is removed.
  const std::string before = "\n" + read_whole_file(record);
  for (const std::string &name : temporary_packs(pack_dir))
    if (before.find("\n" + name + "\n") == std::string::npos)
      std::filesystem::remove(std::filesystem::path(pack_dir) / name, ec);
  // The record goes afterwards, so each record is used once.
  std::filesystem::remove(record, ec);
}

void forget_fast_import_start(const std::string &git_dir) {
  std::error_code ec;
  std::filesystem::remove(fast_import_record(git_dir), ec);
  // The folder, when nothing else is left in it.
  std::filesystem::remove(git_dir + "/tessel", ec);
}

// Example: with first_commit_mark 10 and marks 10 to 14 held the answer is 5; with 13 missing it
// is 3, since marks after a gap do not count.
size_t commits_held(const std::vector<bool> &held, uint64_t first_commit_mark) {
  size_t n = 0;
  while (first_commit_mark + n < held.size() && held[first_commit_mark + n]) ++n;
  return n;
}

int discard_checkpoints(const char *root, const std::string &branch_ref, mw_failure *failure) {
  std::string git_dir;
  if (git_directory(root, &git_dir, failure) != 0) return -1;
  resume_state(git_dir, branch_ref).remove();
  forget_fast_import_start(git_dir);
  return discard_work_refs(root, branch_ref, failure);
}

int discard_work_refs(const char *root, const std::string &branch_ref, mw_failure *failure) {
  // A fast-import killed while it moved them leaves their lock files, and
  // git would refuse every later update of them. Under the repository's
  // import lock nothing else moves these refs.
  std::string common_dir;
  if (git_common_directory(root, &common_dir, failure) != 0) return -1;
  // The lock files are removed through a descriptor of the common directory, where the refs live;
  // when it cannot be opened, the deletions are still tried.
  const unique_fd common(open(common_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (common.valid()) {
    remove_file_at(common.get(), checkpoint_ref(branch_ref) + ".lock");
    remove_file_at(common.get(), checkpoint_notes_ref(branch_ref) + ".lock");
  }
  // Both deletions go to one update-ref --stdin, and git's status is the result.
  const std::string deletions = "delete " + checkpoint_ref(branch_ref) + "\ndelete " +
                                checkpoint_notes_ref(branch_ref) + "\n";
  git_invocation what;
  what.args = git_args_in(root, {"update-ref", "--stdin"});
  what.input = &deletions;
  return run_git(what, failure);
}
