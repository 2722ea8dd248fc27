/*
 * Thin wrappers over POSIX calls. They create directories, optionally recording what was made so
 * ov_remove_created can undo it inner first. They also read a monotonic clock, write a buffer in
 * full, set the environment, format bounded messages and read whole files.
 */
#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

int ov_mkdir(const char *path) { return mkdir(path, 0777) == 0 ? 0 : -1; }

int ov_mkdir_p(const char *path) { return ov_mkdir_p_recorded(path, nullptr); }

int ov_mkdir_p_recorded(const char *path, std::vector<std::string> *created) {
  if (path == nullptr) return -1;
  // Paths are as long as the caller's; only the system's own limit applies.
  std::string buf(path);
  auto make = [&](const char *dir) {
    int rc = ov_mkdir(dir);
    if (rc == 0 && created != nullptr) created->emplace_back(dir);
    return rc;
  };
  // Each '/' or '\' after the first byte is briefly made a NUL so that prefix can be created, and
  // its result is ignored, an existing directory included. Only the final mkdir's result is
  // returned. For "a/b/c" this makes "a", "a/b", then "a/b/c".
  for (size_t i = 1; i < buf.size(); ++i) {
    if (buf[i] == '/' || buf[i] == '\\') {
      char saved = buf[i];
      buf[i] = '\0';
      make(buf.c_str());
      buf[i] = saved;
    }
  }
  return make(buf.c_str());
}

void ov_remove_created(const std::vector<std::string> &created) {
  // Reverse order takes inner directories before their parents. rmdir fails on one that still
  // holds something, so that one stays.
  for (auto it = created.rbegin(); it != created.rend(); ++it) rmdir(it->c_str());
}

int64_t ov_time_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int write_all(int fd, const void *bytes, uint64_t len) {
  const auto *p = static_cast<const char *>(bytes);
  // Each write call asks for at most 1 GiB. A short write advances p and loops, and EINTR retries
  // from the same place.
  constexpr uint64_t kChunk = uint64_t{1} << 30;  // write() takes at most this at once
  while (len > 0) {
    ssize_t n = write(fd, p, static_cast<size_t>(len < kChunk ? len : kChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    len -= static_cast<uint64_t>(n);
  }
  return 0;
}

int ov_setenv(const char *name, const char *value) { return setenv(name, value, 1) == 0 ? 0 : -1; }

void write_message(char *err, size_t err_size, const char *fmt, ...) {
  if (err == nullptr || err_size == 0) return;
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(err, err_size, fmt, ap);
  va_end(ap);
}

void copy_cut(char *dst, size_t dst_size, const char *src) {
  // strnlen stops at dst_size - 1, so a longer src is cut there and the NUL still fits.
  size_t n = strnlen(src, dst_size - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

std::string read_whole_file(const std::string &path, bool *found) {
  std::string text;
  FILE *f = fopen(path.c_str(), "rbe");
  if (found != nullptr) *found = f != nullptr;
  if (f == nullptr) return text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}
