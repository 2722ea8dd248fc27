/*
 * Turns a user-to-identity map into sorted NUL-separated lines and back, and names where such a
 * map is kept in the notes' tree. encode_authors sorts pointers to the keys so its output does not
 * depend on hash order, and decode_authors parses through read_lines, emptying the map whenever
 * parsing fails partway.
 */
#include "mw_plan/recorded_authors.h"

#include <algorithm>
#include <utility>
#include <vector>

std::string recorded_authors_path(const std::string &branch_ref) {
  return "tessel-authors/" + branch_ref;
}

std::string encode_authors(const std::unordered_map<std::string, mapped_identity> &authors) {
  std::vector<const std::string *> users;
  users.reserve(authors.size());
  for (const auto &entry : authors) users.push_back(&entry.first);
  // Hash-map order is unspecified, so sorting is what makes equal maps give equal bytes and so
  // equal digests.
  std::sort(users.begin(), users.end(), [](auto *a, auto *b) { return *a < *b; });
  std::string text;
  for (const std::string *user : users) {
    const mapped_identity &who = authors.at(*user);
    text += *user;
    text += '\0';
    text += who.name;
    text += '\0';
    text += who.email;
    text += '\n';
  }
  return text;
}

namespace {

bool read_lines(std::string_view bytes, std::unordered_map<std::string, mapped_identity> *authors) {
  // Empty input reads as an empty map; otherwise a final line feed is required, which also
  // guarantees every find('\n') below succeeds, so end + 1 never wraps.
  if (!bytes.empty() && bytes.back() != '\n') return false;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    const size_t first = line.find('\0');
    const size_t second = first == std::string_view::npos ? first : line.find('\0', first + 1);
    // first == 0 rejects an empty user name, a missing first NUL leaves second at npos, and a
    // third NUL means too many fields; "u\0N\0e" gives first 1 and second 3.
    if (first == 0 || second == std::string_view::npos ||
        line.find('\0', second + 1) != std::string_view::npos)
      return false;
    mapped_identity who{std::string(line.substr(first + 1, second - first - 1)),
                        std::string(line.substr(second + 1))};
    if (!authors->emplace(std::string(line.substr(0, first)), std::move(who)).second) return false;
  }
  return true;
}

}  // namespace

bool decode_authors(std::string_view bytes,
                    std::unordered_map<std::string, mapped_identity> *authors) {
  authors->clear();
  if (read_lines(bytes, authors)) return true;
  // read_lines may have inserted earlier lines before it failed, so the map is cleared again.
  authors->clear();
  return false;
}
