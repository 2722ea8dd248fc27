// The two folder levels MediaWiki files an upload under in a hashed upload
// folder ($wgHashedUploadDirectory): from the MD5 of the name as the dump
// stores it, its first hex digit, then its first two ("3/3a"). The
// sharded layout spreads page files the same way.
#pragma once

#include <string>
#include <string_view>

// Whether the crypto library computes MD5 here (a system in FIPS mode may
// refuse it).
bool md5_available();

// "h/hh" for the MD5 of name, lowercase hex; "" when the library refuses.
std::string md5_folders(std::string_view name);
