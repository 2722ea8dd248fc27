// Writes the history held by a store into a git repository.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_plan/export_settings.h"
#include "mw_plan/history_plan.h"
#include "platform/failure.h"
#include "tessel.h"

struct mw_store_t;

// Makes wiki_root_dir (with its parents) a git repository unless it is one
// (a bare one included) and records in it, on its current branch or on
// settings.branch, one commit per revision in the order of rev_compare
// (timestamp, then id; the store is only read): the revision's text
// becomes the whole content of its page's file, its user the author and
// committer name, its timestamp (UTC) both dates, its comment the message;
// a page whose file name another page of a lower id already has gets "~ID"
// before ".wiki". Then every page that no revision touched gets an empty
// file and a commit "Initialize <title>" by the importer, dated like the
// last revision. progress, when non-null, is called after every commit.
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
int mw_git_export(const mw_store_t *store, const char *wiki_root_dir, mw_progress_fn progress,
                  char *err, size_t err_size, const mw_export_settings &settings = {},
                  mw_export_report *report = nullptr);

// mw_git_export for the import: watch is told what happens as it runs, and
// a failure is -1 with *failure. Never throws but std::bad_alloc.
int export_history(const mw_store_t &store, const char *root, const mw_export_settings &settings,
                   const import_observer &watch, mw_export_report *report, mw_failure *failure);

// Writes the fast-import stream of the store's whole history, as the fast
// engine would for a repository whose branch branch_ref has no commit yet,
// to out_fd (texts, commits, notes, "done"). The store is filled and its
// links resolved. 0, or -1 with *failure. Never throws.
int mw_git_write_stream(const mw_store_t *store, const char *branch_ref, int out_fd,
                        mw_failure *failure, page_layout layout = page_layout::flat);
