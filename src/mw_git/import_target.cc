#include "mw_git/import_target.h"

#include <cstring>

#include "platform/nofollow_files.h"
#include "platform/platform.h"

int write_page_file(const import_target &target, const std::string &path, const char *bytes,
                    uint64_t len, mw_failure *failure) {
  int rc = write_file_at(target.root_dir.get(), path, bytes, len);
  if (rc == 0) return 0;
  *failure =
      failure_printf("Cannot write %s%c%s: %s", target.root, kPathSep, path.c_str(), strerror(rc));
  return -1;
}
