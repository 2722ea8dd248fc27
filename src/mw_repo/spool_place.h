// Where an import keeps the texts of the dump while it runs.
#pragma once

#include <cstddef>
#include <string>

// The directory for the store's text spool of an import into root on
// branch ("" for the checked-out one). Normally the work directory in the
// root (".tessel_tmp", kept afterwards); but a bare repository has no work
// tree, and an import into a branch that is not checked out must leave the
// work tree alone, so those keep it inside the git directory, and
// *temporary is set: the caller removes what it made there when done.
// Allocation failure throws std::bad_alloc.
void import_spool_directory(const char *root, const std::string &branch, std::string *dir,
                            bool *temporary);
