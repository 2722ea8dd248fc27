// The names in a wiki: namespaces, page titles, categories, users, IP
// addresses of anonymous editors, and edit summaries. Each is a function of
// its id (and for summaries of the wiki's seed) alone, so the SQL dump and
// the XML export name everything alike without storing a name.
#pragma once

#include <string>

#include "int_types.h"

namespace gen_dump {

// The canonical English name of a namespace the wiki uses; "" for the main
// namespace.
const char *ns_name(int ns);

// Page pid's title in its database form (underscores), without namespace.
void page_title(std::string &s, u32 pid);

// Category c's name in its database form (underscores).
void category_name(std::string &s, u32 c);

// User uid's name: 1 is "Admin" and 2 "MediaWiki default", as in a fresh
// install.
void user_name(std::string &s, u32 uid);

// The address of anonymous editor ip: IPv4 and IPv6 in turn, from the
// private and documentation ranges.
void ip_name(std::string &s, u32 ip);

// Comment cid's text: 1 is the empty summary; the others are section
// edits, short tags, reverts, page creations or free text.
void comment_text(std::string &s, u64 wiki_seed, u32 cid);

}  // namespace gen_dump
