/*
 * Finds file paths that a checkout on Windows or macOS could not write as they are, or that clash
 * with another path by letter case alone. find_checkout_problems splits each path at '/' and tests
 * every component with name_problem, which applies the Windows byte and device-name rules and a
 * UTF-8 check. It also compares each leading path with the first spelling of its case-folded form.
 * It counts every path with a problem and names up to name_count of them.
 */
#include "mw_plan/checkout_check.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/case_fold.h"
#include "platform/utf8.h"

namespace {

// ASCII case-insensitive equality: the same length, and one a case-blind prefix of the other.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii::istarts_with(a, b);
}

bool valid_utf8_name(std::string_view name) {
  for (size_t size; !name.empty(); name.remove_prefix(size))
    if ((size = utf8_sequence_size(name)) == 0) return false;
  return true;
}

// What is wrong with one name by itself; null when nothing.
const char *name_problem(std::string_view name) {
  // The checks run in this order, and the first one that fails is the one reported.
  if (name.size() > kMaxNameBytes) return "a name over 255 bytes";
  for (char c : name)
    if (windows_forbidden_byte(static_cast<unsigned char>(c))) return "a character Windows forbids";
  if (windows_device_name(name)) return "a device name on Windows";
  if (!name.empty() && (name.back() == '.' || name.back() == ' '))
    return "a trailing dot or blank, which Windows drops";
  if (!valid_utf8_name(name)) return "a name that is not UTF-8, which macOS refuses";
  return nullptr;
}

}  // namespace

bool windows_forbidden_byte(unsigned char c) {
  switch (c) {
    case '"':
    case '*':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|': return true;
    default: return c < 0x20;
  }
}

bool windows_device_name(std::string_view name) {
  // Only the part before the first dot counts, so "con.txt" and "Aux.tar.gz" are both device
  // names.
  const std::string_view base = name.substr(0, name.find('.'));
  for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (iequals(base, device)) return true;
  if (!ascii::istarts_with(base, "COM") && !ascii::istarts_with(base, "LPT")) return false;
  // COM and LPT need exactly one digit or superscript after them: "COM1" and "LPT²" match, "COM10"
  // does not.
  const std::string_view number = base.substr(3);
  // ASCII digits, and the superscripts as UTF-8.
  return (number.size() == 1 && ascii::is_digit(number[0])) || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

checkout_problems find_checkout_problems(const std::unordered_set<std::string> &paths,
                                         size_t name_count) {
  std::vector<const std::string *> sorted;
  sorted.reserve(paths.size());
  for (const std::string &path : paths) sorted.push_back(&path);
  // Sorting makes the first spelling, and so each report, independent of the set's order. In byte
  // order "Foo/a" precedes "foo/b", so the latter is reported as differing in case from Foo.
  std::sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) { return *a < *b; });
  // Folded path of every file and directory -> its first spelling.
  std::unordered_map<std::string, std::string> spelled;
  checkout_problems found;
  for (const std::string *path : sorted) {
    std::string problem;
    // A path stops at its first problem. Its leading parts up to that point still enter spelled,
    // so later paths are compared with them.
    for (size_t begin = 0; begin <= path->size() && problem.empty();) {
      size_t end = path->find('/', begin);
      if (end == std::string::npos) end = path->size();
      if (const char *wrong = name_problem(std::string_view(*path).substr(begin, end - begin)))
        problem = wrong;
      const std::string so_far = path->substr(0, end);
      auto [at, added] = spelled.emplace(case_folded(so_far), so_far);
      // Meeting the same spelling again, as with the directory shared by "Foo/a" and "Foo/b", is
      // no problem.
      if (problem.empty() && !added && at->second != so_far)
        problem = "differs only in letter case from " + at->second;
      begin = end + 1;
    }
    if (problem.empty()) continue;
    ++found.paths;
    // paths counts every path with a problem; named keeps only the first name_count of them, in
    // sorted order.
    if (found.named.size() < name_count) found.named.push_back(*path + " (" + problem + ")");
  }
  return found;
}
