/*
 * Hands out paths that stay distinct on a case-insensitive file system. place walks a path's
 * directories and reuses the placement that directories_ recorded for each spelling asked for.
 * Directories and files are both checked against taken_, which is keyed by case-folded path. A
 * clash gets "~owner" inserted until the folded name is free, so the marks depend on the order in
 * which owners call.
 */
#include "mw_plan/portable_paths.h"

#include "mw_plan/portable_names.h"
#include "platform/case_fold.h"

namespace {

constexpr uint64_t kDirectory = UINT64_MAX;

std::string joined(const std::string &parent, std::string_view name) {
  std::string path = parent;
  if (!path.empty()) path += '/';
  path += name;
  return path;
}

}  // namespace

std::string portable_paths::place(const std::string &path, uint64_t owner) {
  std::string placed;
  size_t begin = 0;
  for (size_t slash; (slash = path.find('/', begin)) != std::string::npos; begin = slash + 1) {
    const std::string_view name(path.data() + begin, slash - begin);
    const std::string asked = joined(placed, name);
    auto known = directories_.find(asked);
    if (known != directories_.end()) {
      placed = known->second;
      continue;
    }
    std::string candidate = asked;
    // The first page id of a spelling marks the directory, whoever asks.
    while (taken_.count(case_folded(candidate)) != 0)
      candidate = with_portable_mark(candidate, static_cast<uint32_t>(owner), false, extension_);
    taken_.emplace(case_folded(candidate), taken{kDirectory, candidate});
    directories_.emplace(asked, candidate);
    placed = std::move(candidate);
  }
  std::string candidate = joined(placed, std::string_view(path).substr(begin));
  for (;;) {
    auto [at, added] = taken_.emplace(case_folded(candidate), taken{owner, candidate});
    // Records of one page share its file.
    if (added || at->second.owner == owner) return at->second.path;
    candidate = with_portable_mark(candidate, static_cast<uint32_t>(owner), true, extension_);
  }
}
