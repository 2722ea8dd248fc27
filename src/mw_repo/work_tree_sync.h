// Bringing the work tree and the index of a checked-out branch to the head
// an import has just made, for the page files it wrote, and for nothing
// else.
#pragma once

#include <string>

#include "mw_git/fast_writer.h"
#include "mw_git/import_target.h"
#include "platform/failure.h"

struct mw_store_t;

// Writes every file of files (texts read from store, moved blobs read from
// the repository), removes its removals, and updates the index file at
// index_path (a copy of the index the caller puts in place) for all of
// them. 0, or -1 with the message in *failure. Allocation failure throws
// std::bad_alloc.
int check_out_page_files(const import_target &target, const mw_store_t *store,
                         const head_files &files, const std::string &index_path,
                         mw_failure *failure);
