#include "mw_git/import_target.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "mw_git/git_names.h"
#include "mw_git/git_steps.h"
#include "mw_git/local_changes.h"
#include "mw_git/nofollow_files.h"
#include "platform/platform.h"

int prepare_import_target(const char *root, const std::unordered_set<std::string> &page_paths,
                          import_target *target, char *err, size_t err_size) {
  target->root = root;
  ov_mkdir_p(root);
  int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    write_message(err, err_size, "Cannot open directory %s: %s", root, strerror(errno));
    return -1;
  }
  target->root_dir.reset(fd);
  int rc = open_directory_at(fd, kWorkDirName, true, &target->work_dir);
  if (rc != 0) {
    write_message(err, err_size, "Cannot open directory %s%c%s: %s", root, kPathSep,
                  kWorkDirName, strerror(rc));
    return -1;
  }
  if (git_init_unless_repository(root, fd, err, err_size) != 0) return -1;
  return refuse_local_changes(root, page_paths, err, err_size);
}

int write_page_file(const import_target &target, const std::string &path, const char *bytes,
                    uint64_t len, char *err, size_t err_size) {
  int rc = write_file_at(target.root_dir.get(), path, bytes, len);
  if (rc == 0) return 0;
  write_message(err, err_size, "Cannot write %s%c%s: %s", target.root, kPathSep, path.c_str(),
                strerror(rc));
  return -1;
}
