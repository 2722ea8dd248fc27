// What the notes of a branch an older build wrote leave unsaid, worked out
// once, when the first import of a newer build continues it: which fields
// its commits left out of revisions hidden on the wiki, and which files
// its "Initialize" commits wrote. The import that follows keeps both in
// its holdings, so later imports read them from there. Two walks of the
// history at most, each one git log, the second only when a held revision
// is hidden now.
#pragma once

#include <string>

#include "mw_plan/branch_holdings.h"
#include "platform/failure.h"

struct mw_store_t;
struct plan_settings;

// Completes holdings, read for the commit head of the repository at root,
// for an import of store with planning (the recorded layout, extension and
// name rule):
// - Unless the record says hidden fields were kept in (hidden_included),
//   a held revision that store shows hidden has the fields its commit
//   left out marked so, as that commit shows them: tessel's placeholder
//   author or message, no text of its own. A field whose commit does not
//   tell (it wrote no text: left out, or the text before it unchanged),
//   or whose commit is not found, counts as left out: a warning that it
//   is in the history could be false, so none is given.
// - The files of the branch's "Initialize" commits are found in one walk
//   of the history: commits by tessel's own identity whose message is
//   "Initialize TITLE" alone and that added one empty file, at the path
//   TITLE has in some namespace, and that is at the head still as the
//   newest commit touching it left it. Such a file at the path of a page
//   of store becomes that page's (unless a note names another file of
//   it); any other goes to holdings->unnoted_files. Nothing else is ever
//   taken for tessel's.
// 0, or -1 with git's message in *failure. Allocation failure throws
// std::bad_alloc.
int complete_older_notes(const char *root, const std::string &head, const mw_store_t &store,
                         const plan_settings &planning, bool hidden_included,
                         branch_holdings *holdings, mw_failure *failure);
