// tessel authors' job: every user of the dump's revisions, the most active
// first, for an authors file to be written from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mw_import/import.h"
#include "platform/failure.h"

struct author_count {
  std::string user;  // as the dump stores it
  uint64_t revisions = 0;
  // The identity the import gives the user's revisions, by the address
  // rule of options.writing.planning.addresses.
  std::string name;
  std::string email;
};

// Reads the dump at sql_path as the import would and counts the revisions
// of each user, most first, then by name. A user that revision deletion
// hid is left out when options.writing.planning.hide_deleted, as the
// import leaves it out. 0, or -1 with *failure. Allocation failure throws
// std::bad_alloc.
int mw_import_authors(const char *sql_path, const mw_import_options &options,
                      std::vector<author_count> *out, mw_failure *failure);
