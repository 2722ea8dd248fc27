/*
 * Parses the comma-separated --namespaces text one trimmed item at a time. Each item is tried
 * first as a decimal 32-bit integer and then as a namespace name, compared after folding case and
 * spaces. A repeated namespace keeps only its first position.
 */
#include "tessel/namespace_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "mw_plan/git_names.h"
#include "platform/ascii.h"

namespace {

// The namespaces MediaWiki names in every wiki; their directory names are
// the canonical names with '_' for ' '.
constexpr int32_t kLastNamedNamespace = 15;

// ASCII letters are lowered and ' ' becomes '_', so "Template talk" and "template_Talk" both give
// "template_talk".
std::string folded(std::string name) {
  for (char &c : name) c = c == ' ' ? '_' : static_cast<char>(ascii::to_lower(c));
  return name;
}

std::string trimmed(const std::string &s) {
  const size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

bool number_of(const std::string &item, int32_t *ns) {
  // Only a leading digit, or '-' followed by something, is accepted, so "+5", which strtoll would
  // take, is tried as a name instead.
  if (item.empty() || !(ascii::is_digit(item[0]) || (item[0] == '-' && item.size() > 1)))
    return false;
  char *end = nullptr;
  errno = 0;
  const long long value = strtoll(item.c_str(), &end, 10);
  // Trailing text, overflow of long long (errno) or a value outside int32 means the item is not a
  // number, so "12abc" is then tried as a name and fails.
  if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  *ns = static_cast<int32_t>(value);
  return true;
}

bool name_of(const std::string &item, int32_t *ns) {
  const std::string wanted = folded(item);
  if (wanted == "main" || wanted == "(main)") {
    *ns = 0;
    return true;
  }
  if (wanted == "image") {
    *ns = 6;
    return true;
  }
  // Numbers 1 to 15 are matched against their directory names, folded the same way; 0 and the
  // alias "image" are handled above.
  for (int32_t i = 1; i <= kLastNamedNamespace; ++i) {
    if (folded(namespace_directory(i)) == wanted) {
      *ns = i;
      return true;
    }
  }
  return false;
}

}  // namespace

bool parse_namespace_list(const std::string &text, std::vector<int32_t> *namespaces,
                          std::string *problem) {
  namespaces->clear();
  size_t at = 0;
  for (;;) {
    const size_t comma = text.find(',', at);
    // For the last item comma is npos, and substr then takes the rest. "0, Help," gives "0", then
    // "Help", then an empty item, which fails.
    const std::string item =
        trimmed(text.substr(at, comma == std::string::npos ? comma : comma - at));
    int32_t ns = 0;
    if (!number_of(item, &ns) && !name_of(item, &ns)) {
      *problem = item.empty() ? std::string("an empty item")
                              : "'" + item + "' is neither a number nor a namespace name";
      return false;
    }
    if (std::find(namespaces->begin(), namespaces->end(), ns) == namespaces->end())
      namespaces->push_back(ns);
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}
