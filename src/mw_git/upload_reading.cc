/*
 * Streams the bytes of one upload version from its file to a callback in bounded blocks. It checks
 * first that the file is regular and long enough, and turns every read problem into a failure
 * naming the uploaded file.
 */
#include "mw_git/upload_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/unique_fd.h"

namespace {

int fail(const upload_bytes &where, const char *what, mw_failure *failure) {
  *failure = failure_printf("The uploaded file %s %s", where.path.c_str(), what);
  return -1;
}

}  // namespace

int read_upload_blocks(const upload_bytes &where, const std::function<int(std::string_view)> &each,
                       mw_failure *failure) {
  unique_fd file(open(where.path.c_str(), O_RDONLY | O_CLOEXEC));
  // Every failure here reads "The uploaded file PATH <reason>".
  if (!file.valid()) return fail(where, strerror(errno), failure);
  struct stat st {};
  if (fstat(file.get(), &st) != 0) return fail(where, strerror(errno), failure);
  if (!S_ISREG(st.st_mode)) return fail(where, "is no regular file", failure);
  const uint64_t end = where.offset + where.size;
  // end < offset catches an offset plus size that overflows, and the length check fails before
  // anything is handed on.
  if (end < where.offset || static_cast<uint64_t>(st.st_size) < end) {
    const std::string what = "has changed: " + std::to_string(st.st_size) + " bytes, too few for " +
                             std::to_string(where.size) + " at " + std::to_string(where.offset);
    return fail(where, what.c_str(), failure);
  }
  // The buffer is no larger than the version. An empty version still allocates one byte, and the
  // loop then never runs.
  const size_t block = static_cast<size_t>(std::min<uint64_t>(where.size, kUploadBlockSize));
  std::unique_ptr<char[]> buffer(new char[block == 0 ? 1 : block]);
  uint64_t at = where.offset;
  while (at < end) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(end - at, block));
    // pread reads at an explicit offset, so the file position is never used, and a short read just
    // leads to the next iteration.
    const ssize_t got = pread(file.get(), buffer.get(), want, static_cast<off_t>(at));
    // An interrupted read is retried at the same offset.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(where, strerror(errno), failure);
    // Zero bytes before end means the file shrank after fstat.
    if (got == 0) return fail(where, "has changed: it ended early", failure);
    // A failing callback has already described its failure, so *failure is left as it is.
    if (each(std::string_view(buffer.get(), static_cast<size_t>(got))) != 0) return -1;
    at += static_cast<uint64_t>(got);
  }
  return 0;
}
