// Writes the history held by a store into a git repository.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_git/history_plan.h"
#include "tessel.h"

struct mw_store_t;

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

// Makes wiki_root_dir (with its parents) a git repository unless it is one
// (a bare one included) and records in it, on its current branch or on
// settings.branch, one commit per revision in the
// order of mw_store_sort_revisions (which sorts the store's revisions in
// place): the revision's text becomes the whole content of its page's file,
// its user the author and committer name, its timestamp (UTC) both dates,
// its comment the message; a page whose file name another page of a lower
// id already has gets "~ID" before ".wiki". Then every page that no revision touched gets an
// empty file and a commit "Initialize <title>" by the importer, dated like
// the last revision. progress, when non-null, is called after every commit.
//
// Nothing the owner has staged goes into these commits, and a page file
// with uncommitted changes, or an untracked file at a page file's path,
// stops the export before the first commit. The repository's configuration
// is not changed: identities are given to each git command. Afterwards the
// work tree and the index hold the new head's version of every page file.
// The work directory ".tessel_tmp" in the root is made when missing and
// left in place. A bare repository, or a branch other than the checked-out
// one, has its branch written and nothing else: no work tree, no index, no
// work directory, no check of local changes.
//
// The command engine also leaves the last revision's identity in
// GIT_AUTHOR_NAME, GIT_AUTHOR_EMAIL, GIT_AUTHOR_DATE, GIT_COMMITTER_NAME and
// GIT_COMMITTER_DATE of this process's environment; commits made before a
// failure stay. The fast engine moves the branch only when git has taken
// the whole history, and adds a note on refs/notes/tessel to each revision
// commit ("mediawiki-revision: N", "mediawiki-page: M").
//
// Returns 0, or -1 at the first failure (null argument, a file that cannot
// be written, a git command that cannot be run or fails, local changes,
// memory exhausted) with the message in err (see write_message). Never
// throws.
// report, when non-null, is filled once the history is planned.
int mw_git_export(mw_store_t *store, const char *wiki_root_dir, mw_progress_fn progress, char *err,
                  size_t err_size, const mw_export_settings &settings = {},
                  mw_export_report *report = nullptr);

// Writes the fast-import stream of the store's whole history, as the fast
// engine would for a repository whose branch branch_ref has no commit yet,
// to out_fd (texts, commits, notes, "done"). The store is filled and its
// links resolved. 0, or -1 with a message in err. Never throws.
int mw_git_write_stream(mw_store_t *store, const char *branch_ref, int out_fd, char *err,
                        size_t err_size, page_layout layout = page_layout::flat);
