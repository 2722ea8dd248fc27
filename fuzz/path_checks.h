// The properties every page file path must have, whatever the title: a
// relative path whose parts are real names that stay inside the root and
// out of git's own directory.
#pragma once

#include <string_view>

#include "fuzz_support.h"

namespace fuzz {

inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

inline void check_page_path(std::string_view path) {
  check(!path.empty(), "an empty page path");
  check(path.front() != '/', "an absolute page path", path);
  check(path.find('\0') == std::string_view::npos, "a NUL in a page path", path);
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? path.size() - start : slash - start);
    check(!part.empty(), "an empty part in a page path", path);
    check(part != "." && part != "..", "a page path that walks out", path);
    check(!equals_ignoring_case(part, ".git"), "a page path into .git", path);
    check(part.size() <= 255, "a path part longer than a file name may be", path);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
}

}  // namespace fuzz
