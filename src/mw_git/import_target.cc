/*
 * Writes page files and upload files under the target's open root directory descriptor, and turns
 * any error number into a failure that names the root, the path separator and the path.
 */
#include "mw_git/import_target.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mw_git/upload_reading.h"
#include "platform/nofollow_files.h"
#include "platform/platform.h"

int write_page_file(const import_target &target, const std::string &path, const char *bytes,
                    uint64_t len, mw_failure *failure) {
  // write_file_at returns 0 or an error number, which is handed to strerror.
  int rc = write_file_at(target.root_dir.get(), path, bytes, len);
  if (rc == 0) return 0;
  *failure =
      failure_printf("Cannot write %s%c%s: %s", target.root, kPathSep, path.c_str(), strerror(rc));
  return -1;
}

int write_upload_file(const import_target &target, const std::string &path,
                      const upload_bytes &where, mw_failure *failure) {
  // Builds the failure and returns -1, so every call site can return its result directly.
  const auto cannot = [&](int rc) {
    *failure = failure_printf("Cannot write %s%c%s: %s", target.root, kPathSep, path.c_str(),
                              strerror(rc));
    return -1;
  };
  unique_fd file;
  if (const int rc = create_file_at(target.root_dir.get(), path, &file); rc != 0) return cannot(rc);
  const auto append = [&](std::string_view block) {
    const int rc = write_all(file.get(), block.data(), block.size());
    return rc == 0 ? 0 : cannot(rc);
  };
  // When reading or appending fails, *failure is already filled, and the partly written file stays
  // where it is.
  if (read_upload_blocks(where, append, failure) != 0) return -1;
  // release hands the descriptor to close so unique_fd does not close it a second time, and a
  // failing close is reported like a failed write.
  return close(file.release()) == 0 ? 0 : cannot(errno);
}
