#include "platform/nofollow_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Copies one path part into name as a C string; an error number for a part
// that could leave the directory or that no file system takes.
int part_name(std::string_view part, char (&name)[NAME_MAX + 1]) {
  if (part.empty() || part == "." || part == "..") return EINVAL;
  if (part.size() > NAME_MAX) return ENAMETOOLONG;
  memcpy(name, part.data(), part.size());
  name[part.size()] = '\0';
  return 0;
}

}  // namespace

int open_directory_at(int dir_fd, const char *name, bool create, unique_fd *out) {
  if (create && mkdirat(dir_fd, name, 0777) != 0 && errno != EEXIST) return errno;
  int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  out->reset(fd);
  return 0;
}

namespace {

// Opens each folder of path below *at without following links (making it
// when create), leaving *at at the last one (held open in *dir) and the
// file's own name in name.
int open_parent_at(std::string_view path, bool create, unique_fd *dir, int *at,
                   char (&name)[NAME_MAX + 1]) {
  for (size_t sep; (sep = path.find(kPathSep)) != std::string_view::npos;) {
    int rc = part_name(path.substr(0, sep), name);
    if (rc == 0) rc = open_directory_at(*at, name, create, dir);
    if (rc != 0) return rc;
    *at = dir->get();
    path.remove_prefix(sep + 1);
  }
  return part_name(path, name);
}

}  // namespace

int create_file_at(int dir_fd, std::string_view path, unique_fd *out) {
  char name[NAME_MAX + 1];
  unique_fd dir;
  int at = dir_fd;
  int rc = open_parent_at(path, true, &dir, &at, name);
  if (rc != 0) return rc;

  // O_NONBLOCK: a FIFO planted at the path must not stall the import.
  unique_fd file(
      openat(at, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!file.valid()) return errno;
  struct stat st {};
  if (fstat(file.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  *out = std::move(file);
  return 0;
}

int write_file_at(int dir_fd, std::string_view path, const char *bytes, uint64_t len) {
  unique_fd file;
  int rc = create_file_at(dir_fd, path, &file);
  if (rc != 0) return rc;
  rc = write_all(file.get(), bytes, len);
  if (rc != 0) return rc;
  return close(file.release()) == 0 ? 0 : errno;
}

int open_file_at(int dir_fd, std::string_view path, unique_fd *out) {
  char name[NAME_MAX + 1];
  unique_fd dir;
  int at = dir_fd;
  int rc = open_parent_at(path, false, &dir, &at, name);
  if (rc != 0) return rc;
  // O_NONBLOCK: a FIFO planted at the path must not stall the reader.
  unique_fd file(openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return errno;
  struct stat st {};
  if (fstat(file.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  *out = std::move(file);
  return 0;
}

int remove_file_at(int dir_fd, std::string_view path) {
  char name[NAME_MAX + 1];
  std::vector<unique_fd> dirs;
  std::vector<std::string> names;
  int at = dir_fd;
  for (size_t sep; (sep = path.find(kPathSep)) != std::string_view::npos;) {
    int rc = part_name(path.substr(0, sep), name);
    unique_fd dir;
    if (rc == 0) rc = open_directory_at(at, name, false, &dir);
    if (rc == ENOENT) return 0;
    if (rc != 0) return rc;
    names.emplace_back(name);
    dirs.push_back(std::move(dir));
    at = dirs.back().get();
    path.remove_prefix(sep + 1);
  }
  int rc = part_name(path, name);
  if (rc != 0) return rc;
  if (unlinkat(at, name, 0) != 0 && errno != ENOENT) return errno;
  // Inner first; a directory that still holds something stays.
  for (size_t i = dirs.size(); i-- > 0;) {
    const int parent = i == 0 ? dir_fd : dirs[i - 1].get();
    if (unlinkat(parent, names[i].c_str(), AT_REMOVEDIR) != 0) break;
  }
  return 0;
}
