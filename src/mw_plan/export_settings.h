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

#include "mw_plan/history_plan.h"

// How the commits reach git: git add and git commit per revision, or one
// git fast-import stream. Both record the same commits.
enum class mw_engine { commands, fast };

struct mw_export_settings {
  mw_engine engine = mw_engine::commands;
  // Leave out what revision deletion hid: a hidden text leaves the page's
  // file as it was, a hidden comment becomes "(edit summary removed)", a
  // hidden user "(username removed)".
  bool hide_deleted = false;
  // The page files' extension (valid by valid_page_extension).
  std::string extension = kDefaultExtension;
  // Wiki user names, as the dump stores them, and the identity their
  // revisions are recorded under (author and committer).
  std::unordered_map<std::string, mapped_identity> authors;
  // Namespaces whose pages are written; empty: all.
  std::unordered_set<int32_t> namespaces;
  page_layout layout = page_layout::flat;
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
  size_t checkpoint_every = 5000;
  // Each revision's identity is left in this process's environment as its
  // commit is taken (identity_publisher), for the library's hosts; the
  // command engine always does so.
  bool publishes_identity = false;
  // Called once before the repository is touched, when the history has
  // page files, with the directory that will hold the most of them
  // directly ("" for the root) and their number.
  void (*on_fullest_directory)(void *context, const char *directory, uint64_t page_files) = nullptr;
  // Called once the history is planned and the repository checked, before
  // the first commit, with the revisions it commits and the pages it
  // commits files of (on a continued branch, only those).
  void (*on_planned)(void *context, uint64_t revisions, uint64_t pages) = nullptr;
  void *context = nullptr;
};

// What an export had to do that its caller should hear of.
struct mw_export_report {
  std::vector<renamed_page> renamed;  // pages whose file name was taken
  uint64_t case_collisions = 0;       // paths that differ only in case
  uint64_t hidden_revisions = 0;      // revisions with hidden fields
  uint64_t missing_texts = 0;         // revisions whose text the dump lacks
  uint64_t pages = 0;                 // page records the history holds
  uint64_t revisions = 0;             // revisions the history holds
  uint64_t pages_left_out = 0;        // outside the chosen namespaces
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
  uint64_t commits = 0;  // commits of the plan
};

// The plan's settings for export settings.
plan_settings planning_of(const mw_export_settings &settings);

// Fills report from a plan: what it writes, and what it leaves to the
// branch it continues.
void report_plan(const history_plan &plan, mw_export_report *report);
