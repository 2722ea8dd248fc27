// The two directory levels of the sharded layout, named the way MediaWiki
// names its hashed upload directories: from the MD5 of a title, its first
// hex digit, then its first two ("3/3a").
#pragma once

#include <string>
#include <string_view>

// Whether the crypto library computes MD5 here (a system in FIPS mode may
// refuse it). The sharded layout needs it.
bool title_hash_available();

// "h/hh" for the MD5 of the title as the dump stores it (underscores, no
// namespace) up to its first '/', so that a subpage lives beside its
// parent page. Lowercase hex digits. Only call when title_hash_available().
std::string shard_directories(std::string_view title);
