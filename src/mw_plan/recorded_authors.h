// The authors mapping an import was given, kept in the tree of
// refs/notes/tessel beside the record (which holds only its digest), so
// that verify can plan the history with it without being given the file
// again. It is data only: user names and the identities they map to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mw_plan/history_plan.h"

// Where the mapping of the import into branch_ref lives in the notes'
// tree: "tessel-authors/refs/heads/main".
std::string recorded_authors_path(const std::string &branch_ref);

// The most a kept mapping may weigh; a larger one is not read.
inline constexpr size_t kMaxRecordedAuthorsBytes = size_t{64} << 20;

// The mapping's bytes: one "user NUL name NUL address" line per user, in
// byte order of the user names. The record's digest is taken of these
// bytes, so a copy read back is known to be the one recorded.
std::string encode_authors(const std::unordered_map<std::string, mapped_identity> &authors);

// Reads bytes encode_authors wrote into *authors. False, *authors empty,
// for anything it could not have written: a line without exactly three
// fields, a user named twice, an empty user name, no final line feed.
bool decode_authors(std::string_view bytes,
                    std::unordered_map<std::string, mapped_identity> *authors);
