// The repository an import writes to, opened and checked before the first
// commit.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

#include "mw_git/history_plan.h"
#include "platform/unique_fd.h"

struct import_target {
  const char *root = nullptr;  // as the caller gave it ("." for "")
  unique_fd root_dir;  // every file is reached from these, never through
  unique_fd work_dir;  // a link planted on the way
};

// Creates the root with its parents and the work directory in it, makes
// the root a repository when it is none, and refuses a repository where
// one of page_paths (the files the plan writes, history_plan::page_paths)
// has changes of the owner's. 0, or -1 with the message in err. Allocation
// failure throws std::bad_alloc.
int prepare_import_target(const char *root, const std::unordered_set<std::string> &page_paths,
                          import_target *target, char *err, size_t err_size);

// Makes the file at path (relative to the root) hold exactly len bytes.
// 0, or -1 with "Cannot write <root>/<path>: <reason>" in err.
int write_page_file(const import_target &target, const std::string &path, const char *bytes,
                    uint64_t len, char *err, size_t err_size);
