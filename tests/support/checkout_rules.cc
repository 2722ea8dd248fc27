/*
 * Checks a list of slash-separated repository paths for names that Windows or a case-insensitive
 * file system would refuse or merge. Each path is split at every slash, and each component goes
 * through name_problem for the character, device-name, trailing-character, length and UTF-8 rules.
 * Each prefix up to a slash or the end is folded with towupper in a C.UTF-8 locale and recorded in
 * one map shared by all paths. A prefix that folds like an earlier one is reported against the
 * path that reached it.
 */
#include "support/checkout_rules.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <map>
#include <string_view>

namespace testing_support {
namespace {

// The code points of s; false when s is not UTF-8.
bool code_points(std::string_view s, std::u32string *out) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx
    // is 3 and 11110xxx is 4, while continuation bytes and 0xF8 upward give 0 and fail.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // 0x7F >> n keeps the lead byte's payload bits: for n = 2 that is 0x1F, the five low bits of
    // 110xxxxx.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
    // the Unicode range and surrogate halves.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out->push_back(cp);
    i += n;
  }
  return true;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string name_problem(std::string_view name) {
  if (name.empty()) return "an empty name";
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos)
      return "the reserved character " + std::to_string(b);
  }
  // The base is everything before the first period, so CON.txt and con.tar.gz both test as CON.
  const std::string base = upper_ascii(name.substr(0, name.find('.')));
  static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char *d : kDevices)
    if (base == d) return "the device name " + base;
  if ((base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
      ((base.size() == 4 && base[3] >= '0' && base[3] <= '9') || base.substr(3) == "\xC2\xB9" ||
       base.substr(3) == "\xC2\xB2" || base.substr(3) == "\xC2\xB3"))
    return "the device name " + base;
  if (name.back() == ' ' || name.back() == '.') return "a trailing space or period";
  if (name.size() > 255) return "a name of " + std::to_string(name.size()) + " bytes";
  std::u32string points;
  if (!code_points(name, &points)) return "bytes that are not UTF-8";
  size_t units = 0;
  for (char32_t cp : points) units += cp > 0xFFFF ? 2 : 1;
  if (units > 255) return "a name of " + std::to_string(units) + " UTF-16 units";
  return "";
}

std::string folded(std::string_view path, locale_t utf8) {
  std::u32string points;
  // Bytes that are not UTF-8 stay as they are, so such names compare exactly; name_problem reports
  // them on its own.
  if (!code_points(path, &points)) return std::string(path);
  std::string out;
  for (char32_t cp : points) {
    const auto up = static_cast<uint32_t>(towupper_l(static_cast<wint_t>(cp), utf8));
    // Each folded code point becomes a decimal number and a comma, so "ab" becomes "65,66," and no
    // key mixes raw bytes with folded values.
    out += std::to_string(up);
    out += ',';
  }
  return out;
}

}  // namespace

std::vector<std::string> checkout_problems(const std::vector<std::string> &paths) {
  std::vector<std::string> problems;
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // Without the locale nothing can be folded, so this single problem is the whole result.
  if (utf8 == static_cast<locale_t>(nullptr)) return {"the C.UTF-8 locale is missing"};
  // Folded file or directory -> its spelling and whether it is a directory.
  std::map<std::string, std::pair<std::string, bool>> seen;
  auto remember = [&](const std::string &path, const std::string &entry, bool directory) {
    auto [at, added] = seen.emplace(folded(entry, utf8), std::make_pair(entry, directory));
    // A repeat passes only as the same directory met again, so a/x and a/y both record "a" without
    // complaint; a second identical file, a beside A, or a file a beside a directory a/ are
    // reported.
    if (!added && (at->second.first != entry || at->second.second != directory || !directory))
      problems.push_back(path + ": meets " + at->second.first + " in all but letter case");
  };
  for (const std::string &path : paths) {
    if (path.size() > 1024) problems.push_back(path + ": over 1024 bytes");
    size_t begin = 0;
    // With begin <= size, a path ending in '/' yields one last empty name, which name_problem
    // reports; after the last name end is size, so begin passes size and the loop stops.
    for (size_t end; begin <= path.size(); begin = end + 1) {
      end = path.find('/', begin);
      const bool directory = end != std::string::npos;
      if (!directory) end = path.size();
      const std::string problem = name_problem(std::string_view(path).substr(begin, end - begin));
      if (!problem.empty()) problems.push_back(path + ": " + problem);
      // The key is the whole prefix, so a/x and A/x clash at a, while b/x and c/x never do.
      remember(path, path.substr(0, end), directory);
    }
  }
  freelocale(utf8);
  return problems;
}

}  // namespace testing_support
