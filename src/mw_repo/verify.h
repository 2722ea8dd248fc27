// Checks a repository against a dump: the files the import would leave at
// the branch head, and the commits its notes say each revision has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mw_plan/history_plan.h"
#include "platform/failure.h"

struct mw_store_t;

struct verify_settings {
  plan_settings planning;  // as the import was given them
  std::string branch;      // "" for HEAD
  size_t differences_kept = 20;
};

struct verify_result {
  std::string checked;           // "refs/heads/NAME" or "HEAD"
  std::string commit;            // the commit id checked; "" when there is none
  uint64_t files = 0;            // page files the history leaves
  uint64_t matching_files = 0;   // present with exactly the planned text
  bool notes = false;            // the repository has refs/notes/tessel
  uint64_t revisions = 0;        // revisions checked against the notes
  uint64_t noted_revisions = 0;  // of them, those with a noted commit
  // The notes predate the minor-edit and redirect lines: those were not
  // compared, though the dump has minor edits or redirects.
  bool notes_without_details = false;
  uint64_t difference_count = 0;
  // The first differences_kept differences, one line each ("Foo.wiki: ...").
  std::vector<std::string> differences;

  bool matches() const { return difference_count == 0; }
};

// Plans the store's history with settings.planning, exactly as an import
// would, and checks the repository at root: every page file at the head of
// the branch, with the text the plan leaves in it (the page's latest
// revision, or its latest shown one; a file no commit of the plan writes,
// because every text of its page is hidden, is not looked at); and, when
// refs/notes/tessel exists,
// a noted commit on the branch for every revision. Files the plan does not
// write are not looked at. A branch without commits counts as holding no
// file. 0 with *result filled (matching or not); -1 with the message in *failure
// when the repository cannot be read. Allocation failure throws
// std::bad_alloc.
int verify_history(const mw_store_t &store, const char *root, const verify_settings &settings,
                   verify_result *result, mw_failure *failure);
