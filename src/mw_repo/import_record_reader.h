// Reads the record an import left of what it imported into a branch (see
// mw_plan/import_record.h) out of the repository.
#pragma once

#include <string>

// The record of the import into branch_ref ("refs/heads/main") of the
// repository at root, or "" when there is none (no notes, notes of an
// import older than records) or it cannot be read. Allocation failure
// throws std::bad_alloc.
std::string read_import_record(const char *root, const std::string &branch_ref);
