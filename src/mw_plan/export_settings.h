// What an import is asked to do, and what it reports back: the settings
// that travel from the caller down to the plan and the writers, and the
// figures that travel back up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_plan/checkout_check.h"
#include "mw_plan/history_plan.h"
#include "tessel.h"

// How the commits reach git: git add and git commit per revision, or one
// git fast-import stream. Both record the same commits.
enum class mw_engine { commands, fast };

// One value from the caller (the tool's options, the library's defaults)
// down to the plan and the writers; nothing below copies it field by field.
struct mw_export_settings {
  mw_engine engine = mw_engine::commands;
  // What the history holds and where its files go. Its holdings are left
  // null: the import fills them from the branch it continues.
  plan_settings planning;
  // The branch the commits go to, created when missing; "" for the branch
  // checked out. The work tree and index of the root follow the branch only
  // when it is the checked-out one; a bare repository has none. The command
  // engine writes the checked-out branch only.
  std::string branch;
  // The command-line tool's import (the fast engine): records the wiki and
  // these settings with the notes, refuses a branch recorded with another
  // wiki or other settings unless force, and leaves out the revisions the
  // branch holds already (its notes), moving and removing the files of
  // pages renamed and deleted since, unless append_everything. An
  // interrupted import leaves its checkpoints (every checkpoint_every
  // commits or minute) for the same import to continue from.
  bool continues_branch = false;
  bool append_everything = false;
  bool force = false;
  // Import a dump that is not whole as it is (import_preparation.h says
  // which are refused otherwise).
  bool allow_incomplete = false;
  // The wiki's upload folder, where the bytes of the dump's upload versions
  // are read from; "" for none (an export carrying them needs none). An
  // upload version whose bytes are missing or not its own refuses the
  // import unless allow_missing_files, which imports the rest.
  std::string upload_folder;
  bool allow_missing_files = false;
  // Whether the history holds the dump's upload versions at all: the
  // tool's does. The library's callers, who have no way to name an upload
  // folder, keep the history they have always had, one commit per
  // revision, even from an export that carries its files.
  bool takes_uploads = false;
  // Whether the caller chose planning.addresses. When it did not, a branch
  // an import has written keeps the rule it was written with: the one its
  // record names, or ascii for one noted by an import older than the
  // choice; planning.addresses is for a new history.
  bool addresses_chosen = false;
  // The same for planning.names: a branch keeps the name rule its record
  // names (plain when it names none) unless the caller chose one.
  bool names_chosen = false;
  size_t checkpoint_every = 5000;
  // Each revision's identity is left in this process's environment as its
  // commit is taken (identity_publisher), for the library's hosts; the
  // command engine always does so.
  bool publishes_identity = false;
};

// What a caller watches of an import as it runs. Every callback may be
// null; each is given context.
struct import_observer {
  void *context = nullptr;
  // Bytes of the dump file read so far, after every block.
  void (*on_block)(void *context, uint64_t bytes_read) = nullptr;
  // Once before the repository is touched, when the history has page
  // files: the directory that will hold the most of them directly ("" for
  // the root) and their number.
  void (*on_fullest_directory)(void *context, const char *directory, uint64_t page_files) = nullptr;
  // Once the history is planned and the repository checked, before the
  // first commit: the revisions it commits and the pages it commits files
  // of (on a continued branch, only those).
  void (*on_planned)(void *context, uint64_t revisions, uint64_t pages) = nullptr;
  // After every commit the writer took.
  void (*on_commit)(void *context, int pages_done, int revisions_done, const char *title) = nullptr;
};

// An observer that calls the library's progress callback, which carries
// no context, after every commit; *progress outlives it. A null callback
// observes nothing.
import_observer progress_observer(const mw_progress_fn *progress);

// What an import did and found, from the reading and the plan up to the
// caller in one value.
struct mw_export_report {
  uint64_t pages = 0;                // page records the history holds
  uint64_t revisions = 0;            // revisions the history holds
  uint64_t commits = 0;              // commits of the plan
  uint64_t initialize_commits = 0;   // of them, for pages without revisions
  uint64_t missing_texts = 0;        // revisions whose text the dump lacks
  uint64_t undecoded_texts = 0;      // texts stored as they came
  uint64_t unresolved_users = 0;     // users named by a missing actor row
  uint64_t unresolved_comments = 0;  // comments named by a missing comment row
  uint64_t upload_commits = 0;       // of them, for upload versions
  // Upload versions the dump describes that the history does not import
  // for want of their bytes: neither an upload folder nor an export's
  // contents were at hand.
  uint64_t uploads_not_imported = 0;
  // Whether their bytes were at hand. Then: the versions left out as deleted or hidden,
  // and those whose bytes were missing or not their own (the first
  // kNamedUploadProblems named, with why).
  bool upload_bytes_at_hand = false;
  uint64_t uploads_left_out = 0;
  uint64_t upload_problems = 0;
  std::vector<std::string> upload_problems_named;
  std::vector<std::string> warnings;  // about how the dump ends
  std::vector<renamed_page> renamed;  // pages whose file name was taken
  uint64_t case_collisions = 0;       // paths that differ only in case
  // Under plain names, the page paths that would not check out on Windows
  // or macOS (the first kNamedCheckoutProblems named).
  checkout_problems checkout;
  uint64_t hidden_revisions = 0;  // revisions with hidden fields
  uint64_t pages_left_out = 0;    // outside the chosen namespaces
  uint64_t revisions_left_out = 0;
  // A continued branch: revisions it held already, those of them hidden on
  // the wiki since, files moved and removed, and whether there was nothing
  // to add at all.
  uint64_t revisions_held = 0;
  std::vector<uint32_t> hidden_since;
  std::vector<moved_page> moved;
  std::vector<removed_page> removed;
  bool up_to_date = false;
  // Commits an interrupted import had made, which this one continued.
  uint64_t commits_resumed = 0;
};

inline constexpr size_t kNamedCheckoutProblems = 10;
inline constexpr size_t kNamedUploadProblems = 10;

// Fills report from a plan: what it writes, and what it leaves to the
// branch it continues.
void report_plan(const history_plan &plan, mw_export_report *report);
