// How many page files an import puts into its fullest directory: git
// rewrites a directory's whole tree for every commit that changes a file
// in it, so a directory of many pages makes every commit slow.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

struct fullest_directory {
  std::string directory;  // relative to the root, "" for the root itself
  uint64_t files = 0;     // page files directly in it; 0 without paths
};

// Of paths relative to the root ('/' between parts), the directory that
// directly holds the most; on a tie the one first in byte order.
// Allocation failure throws std::bad_alloc.
fullest_directory find_fullest_directory(const std::unordered_set<std::string> &paths);
