// Whether a dump lacks revisions a branch holds of pages the dump still
// has, in the way an older or cut dump does: its history of such a page
// ends before a revision the branch holds of it. Importing it would take
// the page back to an older text. A revision missing from the middle of a
// page's history is not counted: the wiki deletes single revisions (a page
// deleted, then restored in part), and an export of the latest revisions
// only leaves out older ones without undoing anything.
#pragma once

#include <cstdint>
#include <string>

#include "mw_plan/branch_holdings.h"

struct mw_store_t;

struct lacking_revision {
  uint32_t revision = 0;  // 0: the dump lacks none
  uint32_t page = 0;
  std::string title;   // the page's title in the dump (no namespace), control bytes as '?'
  uint64_t count = 0;  // how many held revisions it lacks so
};

// Only revisions whose page the holdings know are weighed (holdings of
// older builds know none). Allocation failure throws std::bad_alloc.
lacking_revision find_lacking_revision(const mw_store_t &store, const branch_holdings &holdings);

// Likewise for upload versions: held versions of a file the dump still
// has, newer than any version the dump has of it. A file the dump has no
// version of was deleted on the wiki; an older version missing is not
// counted.
struct lacking_upload {
  std::string version;  // the first such one, "NAME@TIMESTAMP", control bytes as '?'
  uint64_t count = 0;
};

lacking_upload find_lacking_upload(const mw_store_t &store, const branch_holdings &holdings);
