// Where a wiki user's commits say they can be written to: the address made
// from the user name. Two rules: ascii, the first one (kept for the
// repositories it made), which keeps only ASCII letters, digits and ._- and
// so lets users meet ("李雷" and "王芳" are both user@wiki.invalid); and
// unique, which keeps every user apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct mw_store_t;

enum class address_rule { ascii, unique };

struct address_rule_name {
  address_rule rule;
  const char *name;
};
inline constexpr address_rule_name kAddressRules[] = {
    {address_rule::ascii, "ascii"},
    {address_rule::unique, "unique"},
};
// "ascii" or "unique".
const char *address_rule_text(address_rule rule);

// The author name of a user under the unique rule: as git records it
// (git_author_name), with the '>' of an imported revision's interwiki
// prefix written as '~', so that "imported>Ghost Editor" reads
// "imported~Ghost Editor" rather than "importedGhost Editor". Allocation
// failure throws std::bad_alloc.
std::string unique_rule_author_name(const char *user);

// The local part the unique rule starts from, before users that would
// meet are told apart: an IP editor's address as written, with ':' as '-';
// otherwise the letters and digits of any script of the author name
// (unique_rule_author_name), its '.', '_', '-' and '~', with blanks as '_',
// cut to at most 127 bytes at a character's end. "" when nothing is left.
std::string unique_local_part(std::string_view user);

// Whether user is an IPv4 or IPv6 address, as MediaWiki names the
// revisions of editors who were not logged in.
bool is_ip_editor(std::string_view user);

// One wiki user as the unique rule sees it.
struct address_user {
  std::string name;      // as the dump stores it
  uint32_t user_id = 0;  // the wiki's user id; 0 when unknown or an IP editor
};

// The addresses of a history's users under the unique rule: every user the
// local part of unique_local_part, except where two users (or a user and
// a reserved local part) would meet, ASCII case ignored, or nothing is
// left: there the user of the lowest id (known ids before unknown, then by
// name) keeps it and each other gets "~" and their user id, or, without
// one, "~" and 8 hex digits of a hash of the name, as often as needed.
// reserved: local parts that keep their own meaning (the importer's, the
// hidden user's), never given to a user. Allocation failure throws
// std::bad_alloc.
class unique_addresses {
 public:
  unique_addresses(const std::vector<address_user> &users,
                   const std::vector<std::string> &reserved);
  // Over every user of the store's revisions (whatever part of them a
  // history holds, so that addresses do not change with --namespaces or
  // with what a branch holds already), the importer's and the hidden
  // user's addresses reserved.
  static unique_addresses of_store(const mw_store_t &store);
  // "local@wiki.invalid" of a user name given to the constructor; the
  // address of an unknown name is made as though it were alone.
  std::string of(const std::string &name) const;

 private:
  std::unordered_map<std::string, std::string> local_;
};
