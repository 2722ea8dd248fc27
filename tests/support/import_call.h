// The import as the tests call it: a progress callback without context,
// and the library's wording of a failure in err, as tessel_import_file
// leaves it in its last-error text.
#pragma once

#include <cstddef>
#include <cstdio>

#include "mw_import/import.h"

inline int import_with_message(const char *dump, const char *root, mw_progress_fn progress,
                               char *err, size_t err_size,
                               const mw_import_options *options = nullptr) {
  mw_import_options given = options != nullptr ? *options : mw_import_options{};
  if (progress != nullptr) {
    const import_observer calls = progress_observer(&progress);
    given.watch.context = calls.context;
    given.watch.on_commit = calls.on_commit;
  }
  mw_failure failure;
  if (mw_import_dump(dump, root, given, &failure) == 0) return 0;
  if (err != nullptr && err_size > 0)
    snprintf(err, err_size, "%s", failure.library_message().c_str());
  return -1;
}
