// The repository an import writes to, as the repository checks have opened
// it (mw_repo/target_opening.h), and the one way the writers put a page
// file into its work tree.
#pragma once

#include <cstdint>
#include <string>

#include "mw_store/uploads.h"
#include "platform/failure.h"
#include "platform/unique_fd.h"

struct import_target {
  const char *root = nullptr;  // as the caller gave it ("." for "")
  unique_fd root_dir;          // every file is reached from these, never through
  unique_fd work_dir;          // a link planted on the way; work_dir only when
                               // the work tree is written
  std::string branch_ref;      // "refs/heads/main": where the commits go
  bool bare = false;
  // The branch is the one checked out in root's work tree: the work tree
  // and the index follow it. Otherwise neither is touched.
  bool checked_out = false;
};

// Makes the file at path (relative to the root) hold exactly len bytes.
// 0, or -1 with "Cannot write <root>/<path>: <reason>" in *failure.
int write_page_file(const import_target &target, const std::string &path, const char *bytes,
                    uint64_t len, mw_failure *failure);

// Makes the file at path hold the bytes of an upload version, read from
// where block by block. 0, or -1 with the failure (of the reading, or
// "Cannot write <root>/<path>: <reason>") in *failure.
int write_upload_file(const import_target &target, const std::string &path,
                      const upload_bytes &where, mw_failure *failure);
