// Reads what a branch holds of a wiki from the repository itself: the notes
// on refs/notes/tessel of the commits reachable from its head, and the files
// of the head's tree. Nothing else is kept anywhere, so a clone that has
// fetched the notes can be continued as well as the repository the import
// wrote.
#pragma once

#include <string>
#include <vector>

#include "mw_plan/branch_holdings.h"
#include "platform/failure.h"

// Whether path can be a page file an import wrote: a file name ending in
// extension, in no folder of git's or tessel's own.
bool names_page_file(const std::string &path, const std::string &extension);

// Whether path can be a file an import wrote at all: no empty, "." or ".."
// part, in no folder of git's or tessel's own.
bool names_tree_file(const std::string &path);

// Fills holdings for the commit head (a commit id) of the repository at
// root: every noted revision id, and for every noted page id the file its
// latest noted commit wrote (a commit that wrote none gives way to the one
// before). The notes are not trusted further than an import could have
// written them: a noted commit that wrote more than one file, or a file
// that is no page file with extension, was not made by an import, and its
// note counts for nothing; *ignored receives such commits' ids. Upload
// versions likewise: the note of a commit that wrote other than one file
// counts for nothing, and the newest of an upload's names its file. 0, or -1
// with git's message in *failure. Allocation failure throws std::bad_alloc.
int read_branch_holdings(const char *root, const std::string &head, const std::string &extension,
                         branch_holdings *holdings, std::vector<std::string> *ignored,
                         mw_failure *failure);
