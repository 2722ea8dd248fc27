// One import at a time in a repository: every branch of it shares
// refs/notes/tessel, and the first import's transaction must find the refs
// as it left them. The lock is an flock on a file in the common git
// directory, so a killed import leaves no lock behind; the file goes when
// the lock is released.
#pragma once

#include <string>

#include "platform/failure.h"
#include "platform/unique_fd.h"

class import_lock {
 public:
  import_lock() = default;
  ~import_lock();
  import_lock(const import_lock &) = delete;
  import_lock &operator=(const import_lock &) = delete;

  // Takes the lock of the repository at root for an import into
  // branch_ref, without waiting. 0; or -1 naming the import that holds it,
  // or the reason it could not be taken, in *failure.
  int acquire(const char *root, const std::string &branch_ref, mw_failure *failure);
  // The repository's common git directory (absolute), once acquired.
  const std::string &common_dir() const { return common_dir_; }

 private:
  unique_fd file_;
  std::string common_dir_;
  std::string dir_;
  std::string path_;
};
