/*
 * Counts each path under the text before its last '/', with the root as the empty view, then keeps
 * the directory with the highest count. The map's keys are views into the strings of paths.
 */
#include "mw_plan/directory_census.h"

#include <string_view>
#include <unordered_map>

fullest_directory find_fullest_directory(const std::unordered_set<std::string> &paths) {
  std::unordered_map<std::string_view, uint64_t> files_in;
  for (const std::string &path : paths) {
    const size_t slash = path.rfind('/');
    ++files_in[slash == std::string::npos ? std::string_view()
                                          : std::string_view(path).substr(0, slash)];
  }
  fullest_directory fullest;
  bool found = false;
  for (const auto &[directory, files] : files_in) {
    // Skips a directory with fewer files, or with as many but not earlier in order, so a tie goes
    // to the first in order.
    if (found &&
        (files < fullest.files || (files == fullest.files && directory >= fullest.directory)))
      continue;
    fullest.directory = directory;
    fullest.files = files;
    found = true;
  }
  return fullest;
}
