// Portable paths that a case-insensitive file system (Windows, macOS) can
// hold side by side: pages are given their paths in order of page id, and
// a name (a file's, or a directory's on the way) that would meet one given
// before in all but letter case (Unicode simple case folding) gets "~ID"
// of the page that first asks for it in that spelling. A directory so
// marked is shared by every page that asks for the same spelling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class portable_paths {
 public:
  explicit portable_paths(std::string_view extension) : extension_(extension) {}

  // The path of owner's file for its unmarked portable path (see
  // portable_names.h). Owners must come in increasing order, each id's
  // requests together; an owner asking again for one path gets the same
  // file. Allocation failure throws std::bad_alloc.
  std::string place(const std::string &path, uint64_t owner);

 private:
  std::string extension_;
  struct taken {
    uint64_t owner;    // kDirectory for a directory
    std::string path;  // as placed
  };
  // Every file and directory placed, by its folded path.
  std::unordered_map<std::string, taken> taken_;
  // Placed parent + '/' + a directory's name as asked for -> its path.
  std::unordered_map<std::string, std::string> directories_;
};
