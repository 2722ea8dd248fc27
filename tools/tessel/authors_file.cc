/*
 * Reads and writes the lines of an authors file. read_authors_file hands each line to
 * parse_authors_line, which splits off the wiki user at " = " or '=' and leaves the rest to
 * parse_identity. It remembers the first line number of each user, so a repeated user is reported
 * against that line. authors_line writes the reverse direction and refuses any user name that
 * parse_authors_line would not read back unchanged.
 */
#include "tessel/authors_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "mw_plan/git_identity.h"

namespace {

constexpr const char *kBlanks = " \t\r";

std::string trimmed(const std::string &s) {
  const size_t begin = s.find_first_not_of(kBlanks);
  if (begin == std::string::npos) return "";
  // Keeps the bytes from the first to the last non-blank one: "  a b\t" gives begin 2 and last 4,
  // so substr(2, 3) is "a b". An all-blank string gives "".
  return s.substr(begin, s.find_last_not_of(kBlanks) - begin + 1);
}

// "Name <address>" and an optional "# comment" after it.
bool parse_identity(const std::string &text, mapped_identity *identity) {
  const size_t open = text.find('<');
  // Without a '<', close stays npos and the line is refused; a '>' is looked for only after the
  // '<'.
  const size_t close = open == std::string::npos ? open : text.find('>', open);
  if (close == std::string::npos) return false;
  const std::string after = trimmed(text.substr(close + 1));
  // Only a comment may follow the address: "A <a> x" is refused, while "A <a> # 3 revisions" is
  // accepted.
  if (!after.empty() && after[0] != '#') return false;
  const std::string name = trimmed(text.substr(0, open));
  const std::string address = text.substr(open + 1, close - open - 1);
  // git would empty such a name, or cut the address short.
  if (git_recorded_ident(name).empty() || name.find('>') != std::string::npos ||
      address.find('<') != std::string::npos)
    return false;
  identity->name = name;
  identity->email = trimmed(address);
  return true;
}

}  // namespace

bool parse_authors_line(const std::string &line, bool *is_entry, std::string *user,
                        mapped_identity *identity) {
  const std::string text = trimmed(line);
  *is_entry = !text.empty() && text[0] != '#';
  if (!*is_entry) return true;
  // " = " is preferred over a bare '=': in "a=b = C <c>" the user is "a=b". Only when there is no
  // " = " is the text split at its first '='.
  size_t equals = text.find(" = ");
  size_t after = equals + 3;
  if (equals == std::string::npos) {
    equals = text.find('=');
    after = equals + 1;
  }
  if (equals == std::string::npos) return false;
  *user = trimmed(text.substr(0, equals));
  return !user->empty() && parse_identity(text.substr(after), identity);
}

bool read_authors_file(const std::string &path, authors_map *authors, std::string *problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *problem = path + ": " + strerror(errno);
    return false;
  }
  std::unordered_map<std::string, uint64_t> first_line;
  std::string line;
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    bool is_entry = false;
    std::string user;
    mapped_identity identity;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (!parse_authors_line(line, &is_entry, &user, &identity)) {
      *problem = where + "expected 'wiki user = Full Name <address>', found: " + trimmed(line);
      return false;
    }
    if (!is_entry) continue;
    auto [at, added] = first_line.emplace(user, number);
    if (!added) {
      // Built once, on the way out of the loop.
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
      *problem = where + "'" + user + "' is mapped already, on line " + std::to_string(at->second);
      return false;
    }
    (*authors)[user] = std::move(identity);
  }
  if (in.bad()) {
    *problem = path + ": cannot be read";
    return false;
  }
  return true;
}

std::string authors_line(const author_count &counted) {
  const std::string &user = counted.user;
  // Each test rejects a name that parse_authors_line would read back as something else: trimmed,
  // taken for a comment, broken at a line feed, or cut at its " = ".
  if (user.empty() || trimmed(user) != user || user[0] == '#' ||
      user.find_first_of("\n\r") != std::string::npos || user.find(" = ") != std::string::npos)
    return "";
  const uint64_t revisions = counted.revisions;
  return user + " = " + counted.name + " <" + counted.email + ">  # " + std::to_string(revisions) +
         (revisions == 1 ? " revision" : " revisions");
}
