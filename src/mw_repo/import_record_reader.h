// Reads the record an import left of what it imported into a branch (see
// mw_plan/import_record.h) out of the repository.
#pragma once

#include <string>
#include <unordered_map>

#include "mw_plan/history_plan.h"

// The record of the import into branch_ref ("refs/heads/main") of the
// repository at root, or "" when there is none (no notes, notes of an
// import older than records) or it cannot be read. Allocation failure
// throws std::bad_alloc.
std::string read_import_record(const char *root, const std::string &branch_ref);

enum class kept_authors {
  none,      // no copy (an import without a mapping, or by an older build)
  read,      // *authors holds it
  unusable,  // larger than kMaxRecordedAuthorsBytes, or not as an import writes it
};

// The authors mapping the import into branch_ref kept beside its record
// (mw_plan/recorded_authors.h), into *authors; *authors is left empty
// unless read. Allocation failure throws std::bad_alloc.
kept_authors read_recorded_authors(const char *root, const std::string &branch_ref,
                                   std::unordered_map<std::string, mapped_identity> *authors);
