// A private directory for the text spool of a command that reads a dump
// but writes no repository (verify, authors, a dry run).
#pragma once

#include <string>

class scratch_directory {
 public:
  // Makes a fresh directory under $TMPDIR (or /tmp); path() is "" when
  // that failed, and why() says why.
  scratch_directory();
  // Removes the directory, which must be empty by then (the store deletes
  // its spool when it goes).
  ~scratch_directory();
  scratch_directory(const scratch_directory &) = delete;
  scratch_directory &operator=(const scratch_directory &) = delete;

  const std::string &path() const { return path_; }
  const std::string &why() const { return why_; }

 private:
  std::string path_;
  std::string why_;
};
