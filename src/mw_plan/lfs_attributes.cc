/*
 * Turns an upload's path into a .gitattributes pattern and line. A plain extension yields a
 * "*.EXT" glob that every file with that extension shares. Any other name yields the whole path
 * anchored at the root, its glob characters backslash-escaped, and C-quoted when git would
 * otherwise cut it at white space or read a leading '"' as a quote.
 */
#include "mw_plan/lfs_attributes.h"

#include <cstdio>

namespace {

bool plain_extension_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '+';
}

// git reads a pattern that begins with '"' as a C string, and otherwise
// ends it at the first white space.
bool needs_quotes(std::string_view pattern) {
  for (char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '"') return true;
  }
  return false;
}

std::string c_quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      // Five bytes hold "\ooo" and the terminator, and any byte below 0x20 or 0x7f fits in three
      // octal digits: 0x1b gives "\033".
      char octal[5];
      snprintf(octal, sizeof octal, "\\%03o", byte);
      quoted += octal;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace

std::string lfs_pattern(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A leading dot begins a hidden name, not an extension.
  if (dot != std::string_view::npos && dot != 0 && dot + 1 < name.size()) {
    const std::string_view extension = name.substr(dot + 1);
    bool plain = true;
    for (char c : extension) plain = plain && plain_extension_byte(c);
    // Only the last dot counts, so "a/x.tar.gz" gives "*.gz", while "a/.hidden" and "a/x." fall
    // through to the path pattern.
    if (plain) return "*." + std::string(extension);
  }
  // The leading '/' anchors the pattern at the root, so "img/a b" becomes "/img/a b", which
  // needs_quotes then sends to c_quoted because of its space.
  std::string pattern = "/";
  for (char c : path) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return needs_quotes(pattern) ? c_quoted(pattern) : pattern;
}

std::string lfs_attributes_line(const std::string &pattern) {
  return pattern + " filter=lfs diff=lfs merge=lfs -text\n";
}
