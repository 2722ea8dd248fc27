// The Git LFS objects of a repository: an upload committed as a pointer
// has its bytes stored where git-lfs looks for them, under
// <git common dir>/lfs/objects/<oid[0:2]>/<oid[2:4]>/<oid>.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mw_store/uploads.h"
#include "platform/failure.h"
#include "platform/unique_fd.h"

// The pointer file of an object: its three lines, exactly as git-lfs
// writes them. oid is the SHA-256 of the bytes in lower-case hex.
std::string lfs_pointer_text(std::string_view oid, uint64_t size);

class lfs_objects {
 public:
  // root is the repository's root as the writers name it; it outlives the
  // store.
  explicit lfs_objects(const char *root) : root_(root) {}

  // Stores the bytes of where as an object and gives the pointer to them
  // in *pointer. The bytes are read once, hashed as they are copied into a
  // temporary file under lfs/tmp, which is then renamed into place: a
  // killed import leaves no partial object, only a temporary file. An
  // object already there of the right size is kept. No symbolic link in
  // lfs/ is ever followed. 0, or -1 with *failure.
  int store(const upload_bytes &where, std::string *pointer, mw_failure *failure);

 private:
  int open_store(mw_failure *failure);

  const char *root_;
  std::string lfs_path_;  // for messages
  unique_fd tmp_dir_;
  unique_fd objects_dir_;
  unsigned long next_temporary_ = 0;
};
