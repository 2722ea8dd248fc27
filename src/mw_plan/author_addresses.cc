/*
 * Derives email local parts for wiki users under the unique rule. unique_local_part reduces one
 * name to an IP address or to its ASCII word characters and the letters and digits of other
 * scripts. The unique_addresses constructor orders the users and lets each keep that part when no
 * earlier user or reserved part holds it, ASCII case ignored; the rest get a suffix made from
 * their id or a name hash. The resulting map local_ is the only state: of_store gathers users from
 * a store's revisions, and of reads the map and adds the domain.
 */
#include "mw_plan/author_addresses.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "mw_plan/git_identity.h"
#include "mw_store/store.h"
#include "platform/ascii.h"

namespace {

// The upper bound on a local part's bytes, suffix included.
constexpr size_t kMaxLocalBytes = 127;
// The base used when a name leaves nothing.
constexpr char kNothingLeft[] = "user";

// The code point of the UTF-8 sequence at s[i] and its length; a byte that
// starts no valid sequence counts alone, as U+FFFD.
char32_t decode(std::string_view s, size_t i, size_t *len) {
  // Example: C3 A9 has one continuation byte, so cp starts as 0xC3 & 0x1F = 3 and becomes (3 << 6)
  // | 0x29 = 0xE9. A sequence that would run past the end, or a bad continuation byte, gives
  // U+FFFD with length 1, so decoding resumes at the next byte.
  const auto c = static_cast<unsigned char>(s[i]);
  *len = 1;
  if (c < 0x80) return c;
  const size_t more = c >= 0xF8 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (more == 0 || i + more >= s.size()) return 0xFFFD;
  char32_t cp = c & (0x3Fu >> more);
  for (size_t k = 1; k <= more; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  *len = more + 1;
  return cp;
}

// Characters outside ASCII that are not letters or digits: spaces,
// punctuation, symbols, controls, invisible formatting, private use. What
// is not listed here (letters, digits and combining marks of every
// script) stays in an address, as RFC 6531 allows.
bool is_word_character(char32_t cp) {
  struct range {
    char32_t first, last;
  };
  static constexpr range kNotWords[] = {
      {0x80, 0xA9},     {0xAB, 0xB4},       {0xB6, 0xB9},        {0xBB, 0xBF},     {0xD7, 0xD7},
      {0xF7, 0xF7},     {0x2000, 0x206F},   {0x20A0, 0x20CF},    {0x2190, 0x2BFF}, {0x3000, 0x3004},
      {0x3008, 0x3020}, {0x30FB, 0x30FB},   {0xD800, 0xF8FF},    {0xFE00, 0xFE0F}, {0xFE10, 0xFE6F},
      {0xFEFF, 0xFEFF}, {0xFF01, 0xFF0F},   {0xFF1A, 0xFF20},    {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
      {0xFFF0, 0xFFFF}, {0x1F000, 0x1FAFF}, {0xE0000, 0x10FFFF},
  };
  // A code point in none of the ranges is a word character, U+00E9 among them.
  for (const range &r : kNotWords)
    if (cp >= r.first && cp <= r.last) return false;
  return true;
}

bool kept_ascii(unsigned char c) {
  return ascii::is_alnum(c) || c == '.' || c == '_' || c == '-' || c == '~';
}

std::string ascii_folded(std::string s) {
  for (char &c : s) c = static_cast<char>(ascii::to_lower(static_cast<unsigned char>(c)));
  return s;
}

// FNV-1a: a fixed function, so that a user's address is the same in every
// import of the wiki.
std::string name_hash(const std::string &name) {
  // The 64-bit FNV offset basis and prime; only the top 32 bits are printed, as eight hex digits.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : name) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char hex[9];
  snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h >> 32));
  return hex;
}

bool is_ipv4(std::string_view s) {
  int groups = 0;
  size_t digits = 0;
  for (char c : s) {
    if (ascii::is_digit(c)) {
      if (++digits > 3) return false;
    } else if (c == '.' && digits > 0) {
      ++groups;
      digits = 0;
    } else {
      return false;
    }
  }
  return groups == 3 && digits > 0;
}

bool is_ipv6(std::string_view s) {
  // Hex groups of up to four digits with two to seven colons, so compressed forms such as "::1"
  // pass.
  int colons = 0;
  size_t digits = 0;
  for (char c : s) {
    if (ascii::is_hex_digit(c)) {
      if (++digits > 4) return false;
    } else if (c == ':') {
      ++colons;
      digits = 0;
    } else {
      return false;
    }
  }
  return colons >= 2 && colons <= 7;
}

}  // namespace

const char *address_rule_text(address_rule rule) {
  for (const address_rule_name &known : kAddressRules)
    if (known.rule == rule) return known.name;
  // Falls back to "ascii" for a value not listed in kAddressRules.
  return "ascii";
}

bool is_ip_editor(std::string_view user) { return is_ipv4(user) || is_ipv6(user); }

std::string unique_rule_author_name(const char *user) {
  std::string name = user != nullptr ? user : "";
  std::replace(name.begin(), name.end(), '>', '~');
  return git_utf8_fixup(git_author_name(name.c_str()));
}

std::string unique_local_part(std::string_view user) {
  std::string local;
  if (is_ip_editor(user)) {
    // An IP editor's name is kept whole with colons turned into dashes: "2001:db8::1" gives
    // "2001-db8--1".
    local = user;
    std::replace(local.begin(), local.end(), ':', '-');
    return local;
  }
  const std::string name = unique_rule_author_name(std::string(user).c_str());
  // Walks the name one UTF-8 character at a time. It keeps ASCII that kept_ascii allows, writes
  // blanks as '_', and keeps non-ASCII word characters whole, so "Jane Doe!" gives "Jane_Doe".
  for (size_t i = 0, len = 0; i < name.size(); i += len) {
    const char32_t cp = decode(name, i, &len);
    std::string_view piece(name.data() + i, len);
    if (cp < 0x80) {
      const auto c = static_cast<unsigned char>(cp);
      if (c == ' ')
        piece = "_";
      else if (!kept_ascii(c))
        continue;
    } else if (cp == 0xFFFD || !is_word_character(cp)) {
      continue;
    }
    // Stopping at the first character that would not fit keeps the result within 127 bytes without
    // splitting a character.
    if (local.size() + piece.size() > kMaxLocalBytes) break;
    local += piece;
  }
  return local;
}

unique_addresses::unique_addresses(const std::vector<address_user> &users,
                                   const std::vector<std::string> &reserved) {
  std::unordered_set<std::string> taken;  // ASCII case folded
  for (const std::string &r : reserved) taken.insert(ascii_folded(r));
  // Lowest id first, known ids before unknown ones, then by name.
  std::vector<const address_user *> order;
  order.reserve(users.size());
  for (const address_user &u : users) order.push_back(&u);
  // A missing id sorts as 2^32, above every 32-bit id, so known ids come first. Equal keys are
  // ordered by name, so the outcome does not depend on the order of users.
  std::sort(order.begin(), order.end(), [](const address_user *a, const address_user *b) {
    const uint64_t ka = a->user_id != 0 ? a->user_id : uint64_t{1} << 32;
    const uint64_t kb = b->user_id != 0 ? b->user_id : uint64_t{1} << 32;
    return ka != kb ? ka < kb : a->name < b->name;
  });
  // Those that keep their local part claim it first, so that a user who
  // comes later never takes it from them by a suffix.
  std::vector<const address_user *> others;
  for (const address_user *u : order) {
    // A name listed twice gets the address of its first entry.
    if (local_.count(u->name) != 0) continue;
    std::string local = unique_local_part(u->name);
    // Example: "bob" with id 3 comes before "Bob" with id 7 and claims "bob". "Bob" folds to the
    // same part and waits for the second pass.
    if (!local.empty() && taken.insert(ascii_folded(local)).second)
      local_[u->name] = std::move(local);
    else
      others.push_back(u);
  }
  for (const address_user *u : others) {
    if (local_.count(u->name) != 0) continue;
    std::string base = unique_local_part(u->name);
    if (base.empty()) base = kNothingLeft;
    // "Bob" then becomes "Bob~7"; a user without an id gets "~" and the name's hash instead.
    const std::string mark =
        "~" + (u->user_id != 0 ? std::to_string(u->user_id) : name_hash(u->name));
    std::string local;
    // If even the marked part is taken, later rounds add "~2", "~3" and so on until a free one is
    // found.
    for (uint64_t round = 1;; ++round) {
      const std::string marks = round == 1 ? mark : mark + "~" + std::to_string(round);
      // The mark always fits: the name gives way, at a character's end.
      size_t keep = std::min(base.size(), kMaxLocalBytes - marks.size());
      while (keep > 0 && keep < base.size() &&
             (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
      local = base.substr(0, keep) + marks;
      if (taken.insert(ascii_folded(local)).second) break;
    }
    local_[u->name] = std::move(local);
  }
}

unique_addresses unique_addresses::of_store(const mw_store_t &store) {
  std::vector<bool> seen;
  std::vector<address_user> users;
  for (const mw_revision_t &rev : store.revisions) {
    // seen is indexed by the revision's user value, so each user is collected once, in the order
    // of their first revision.
    if (rev.user >= seen.size()) seen.resize(size_t{rev.user} + 1, false);
    if (seen[rev.user]) continue;
    seen[rev.user] = true;
    users.push_back({mw_store_user(&store, rev), mw_store_user_id(&store, rev)});
  }
  char hidden[kAuthorEmailSize];
  format_author_email(kHiddenUser, hidden, sizeof hidden);
  const std::string importer = kImporterEmail;
  const std::string hidden_email = hidden;
  // Only the parts before '@' are reserved, because the constructor compares local parts.
  return unique_addresses(users, {importer.substr(0, importer.find('@')),
                                  hidden_email.substr(0, hidden_email.find('@'))});
}

std::string unique_addresses::of(const std::string &name) const {
  auto known = local_.find(name);
  // A name the constructor never saw gets its plain local part, with no check against other users.
  std::string local = known != local_.end() ? known->second : unique_local_part(name);
  if (local.empty()) local = kNothingLeft;
  return git_recorded_ident(local + "@" + kAuthorEmailDomain);
}
