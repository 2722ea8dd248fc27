// Checks a repository against a dump: the files the import would leave at
// the branch head, and the commits its notes say each revision has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mw_plan/history_plan.h"
#include "mw_plan/import_record.h"
#include "platform/failure.h"

struct mw_store_t;

struct verify_settings {
  // What the caller gave; what it did not choose (chosen) is taken from
  // the record the import left of its settings, where there is one.
  plan_settings planning;
  settings_chosen chosen;
  std::string branch;  // "" for HEAD
  size_t differences_kept = 20;
};

struct verify_result {
  std::string checked;  // "refs/heads/NAME" or "HEAD"
  std::string commit;   // the commit id checked; "" when there is none
  // The settings the history was planned with: "layout flat, extension
  // .wiki, every namespace, hidden fields left out".
  std::string settings;
  bool recorded = false;  // the import's record gave those not given
  // "the dump is of wiki 'b', the repository of wiki 'a'" when the record
  // names another wiki than the dump: then nothing else is compared.
  std::string other_wiki;
  uint64_t files = 0;                  // page files the history leaves
  uint64_t matching_files = 0;         // present with exactly the planned text
  bool notes = false;                  // the repository has refs/notes/tessel
  uint64_t revisions = 0;              // revisions checked against the notes
  uint64_t noted_revisions = 0;        // of them, those with a noted commit
  uint64_t upload_files = 0;           // uploaded files the history leaves
  uint64_t matching_upload_files = 0;  // present with the bytes of their last version
  uint64_t uploads = 0;                // upload versions checked against the notes
  uint64_t noted_uploads = 0;          // of them, those with a noted commit
  // The notes predate the minor-edit and redirect lines: those were not
  // compared, though the dump has minor edits or redirects.
  bool notes_without_details = false;
  // The index and work tree were compared with the branch (it is the one
  // checked out), and the page files they hold changes of.
  bool work_tree_checked = false;
  uint64_t uncommitted = 0;
  uint64_t difference_count = 0;
  // The first differences_kept differences, one line each ("Foo.wiki: ...").
  std::vector<std::string> differences;

  bool matches() const { return difference_count == 0; }
};

// Plans the store's history exactly as an import with settings.planning
// would, what settings.chosen leaves open taken from the record the import
// left for the branch (a record that names another wiki than the store's:
// that one difference, nothing compared), and checks the repository at
// root: an option given that the record contradicts (a difference; the
// given option is used); every page file at the head of the branch, with
// the text the plan leaves in it (the page's latest revision, or its
// latest shown one; a file no commit of the plan writes, because every
// text of its page is hidden, is not looked at); when the branch is the
// one checked out in root's work tree, the index and the work tree's bytes
// of those files against the head (see find_uncommitted_changes); and a
// noted commit on the branch for every revision (no notes on
// refs/notes/tessel at all is a difference when the plan has revisions);
// and, for the upload versions the plan commits (those whose bytes
// settings.planning.upload_files says where to read), each uploaded file
// at the head with its last version's bytes, and a noted commit on the
// branch for every version.
// Files the plan does not write are not looked at. A branch without
// commits counts as holding no file. 0 with *result filled (matching or not); -1 with the message
// in *failure when the repository cannot be read. Allocation failure throws std::bad_alloc.
int verify_history(const mw_store_t &store, const char *root, const verify_settings &settings,
                   verify_result *result, mw_failure *failure);
