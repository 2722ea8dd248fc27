// The byte sources of a dump: a file (decompressed when its first bytes say
// so) and, for tests, memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mw_source/compressed_source.h"
#include "mw_source/dump_source.h"
#include "mw_source/parallel_decoding.h"
#include "mw_source/seven_zip_source.h"
#include "platform/cancel.h"
#include "platform/unique_fd.h"

namespace {

class memory_dump_source final : public dump_source {
 public:
  explicit memory_dump_source(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t read(void *buf, size_t n) override {
    size_t k = std::min(n, bytes_.size() - at_);
    memcpy(buf, bytes_.data() + at_, k);
    at_ += k;
    delivered_ += k;
    return static_cast<int64_t>(k);
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

class file_dump_source final : public dump_source {
 public:
  explicit file_dump_source(int fd) : fd_(fd) {}
  ~file_dump_source() override { close(fd_); }
  file_dump_source(const file_dump_source &) = delete;
  file_dump_source &operator=(const file_dump_source &) = delete;

  int64_t read(void *buf, size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) {
        delivered_ += static_cast<uint64_t>(got);
        return got;
      }
      // A read from a pipe may wait for ever; a request to stop ends it.
      if (errno == EINTR && ov_cancel_signal() != 0) return 0;
      if (errno == EINTR) continue;
      error_ = strerror(errno);
      return -1;
    }
  }

 private:
  int fd_;
};

// A dump file's source for its compression, on the cores allowed.
std::unique_ptr<dump_source> file_source_for(compression kind, unique_fd fd, uint64_t size) {
  const unsigned threads = decoding_threads();
  if (kind == compression::seven_zip) {
    auto archive = seven_zip_source(std::move(fd), size);
    return threads > 1 ? read_ahead_source(std::move(archive)) : std::move(archive);
  }
  if (threads <= 1 || kind == compression::none)
    return decompressing_source(kind, std::make_unique<file_dump_source>(fd.release()));
  if (kind == compression::bzip2) {
    if (auto child = lbzip2_source(fd.get(), threads)) {
      fd.release();
      return child;
    }
  }
  return read_ahead_source(
      decompressing_source(kind, std::make_unique<file_dump_source>(fd.release()), threads));
}

}  // namespace

std::unique_ptr<dump_source> memory_source(std::string bytes) {
  return std::make_unique<memory_dump_source>(std::move(bytes));
}

std::unique_ptr<dump_source> open_dump_source(const char *path, uint64_t *file_size,
                                              int *error_number) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error_number = errno;
    return nullptr;
  }
  return open_dump_descriptor(fd, file_size, error_number);
}

std::unique_ptr<dump_source> open_dump_descriptor(int fd, uint64_t *file_size, int *error_number) {
  unique_fd owned(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    *error_number = S_ISDIR(st.st_mode) ? EISDIR : errno;
    return nullptr;
  }
  uint8_t head[kCompressionMagicSize];
  if (S_ISREG(st.st_mode)) {
    *file_size = static_cast<uint64_t>(st.st_size);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // From where the descriptor stands: standard input may be a file read
    // in part already.
    const off_t at = lseek(fd, 0, SEEK_CUR);
    ssize_t n = pread(fd, head, sizeof head, at > 0 ? at : 0);
    const compression kind = detect_compression(head, n > 0 ? static_cast<size_t>(n) : 0);
    return file_source_for(kind, std::move(owned), *file_size);
  }
  // A pipe delivers its bytes once: the first ones are kept and handed on
  // again. It may deliver them a few at a time. A read error here shows
  // again at the next read, where the reader reports it.
  auto raw = std::make_unique<file_dump_source>(owned.release());
  *file_size = 0;
  size_t n = 0;
  while (n < sizeof head) {
    int64_t got = raw->read(head + n, sizeof head - n);
    if (got <= 0) break;
    n += static_cast<size_t>(got);
  }
  const compression kind = detect_compression(head, n);
  if (kind == compression::seven_zip) return unseekable_seven_zip_source();
  return decompressing_source(
      kind, replaying_source(std::string(reinterpret_cast<char *>(head), n), std::move(raw)));
}
