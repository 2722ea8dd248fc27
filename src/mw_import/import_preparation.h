// How an import gets ready to write, and how its dry run gets as far
// without writing: one path for both, so that the dry run refuses and
// warns exactly where the import would.
#pragma once

#include <memory>

#include "mw_git/import_target.h"
#include "mw_plan/export_settings.h"
#include "mw_plan/history_plan.h"
#include "mw_repo/continuation.h"
#include "mw_source/dump_reading.h"
#include "platform/failure.h"

struct mw_store_t;

// Whether the repository may be made and changed (the import) or only
// looked at (its dry run: no repository made, no lock, no repair).
enum class preparing { to_write, to_look };

struct prepared_import {
  import_target target;
  // to_look only: the root is no repository yet, and target has no branch.
  bool new_repository = false;
  continuation continued;
  std::unique_ptr<history_plan> plan;
  // The branch holds all the plan would add: nothing to write.
  bool up_to_date = false;
};

// Refuses a dump that is not whole, unless settings.allow_incomplete: one
// whose ending already gives a warning (mw_dump_ending_warnings), or an SQL
// dump without a completion time that lacks texts of its revisions (cut
// between statements). 0, or -1 with the way out in *failure.
int refuse_incomplete_dump(const mw_store_t &store, const dump_reading &reading,
                           const mw_export_settings &settings, mw_failure *failure);

// Refuses the sharded layout where the crypto library refuses its MD5.
int refuse_unavailable_layout(page_layout layout, mw_failure *failure);

// Nothing unless settings->takes_uploads. Finds the bytes of the store's
// upload versions: in settings->upload_folder
// when one is named, else in the export's contents the store holds (none:
// the history takes no upload). A version the history would commit whose
// bytes are missing or not its own refuses the import, naming it and the
// way out, unless settings->allow_missing_files; then it is left out and
// counted in report (when not null). Sets settings->planning.upload_files.
// Flushes the store's spool, whence the contents are read. 0, or -1 with
// *failure (the folder cannot be read, a refusal). Allocation failure
// throws std::bad_alloc.
int gather_upload_bytes(mw_store_t *store, mw_export_settings *settings, mw_export_report *report,
                        mw_failure *failure);

// Opens the target at root (to_write: made a repository when it is none)
// and picks the branch, with the refusals of open_import_target.
int open_prepared_target(const char *root, const mw_export_settings &settings, preparing how,
                         prepared_import *out, mw_failure *failure);

// Once the target is open (and, to write, locked and repaired): reads what
// the branch holds and checks the record, plans the history, tells watch of
// the fullest directory, fills report (when not null), and unless the
// branch is up to date refuses a branch without notes and checks the page
// files the plan writes (local changes, obstacles). 0, or -1 with *failure.
// Allocation failure throws std::bad_alloc.
int plan_prepared_import(const mw_store_t &store, const mw_export_settings &settings, preparing how,
                         const import_observer &watch, mw_export_report *report,
                         prepared_import *out, mw_failure *failure);
