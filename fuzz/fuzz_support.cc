/*
 * Provides the shared helpers of the fuzz targets. One scratch directory is made per process on
 * first use and removed when static objects are destroyed; abort skips that step. Files are
 * written into it whole, and bytes can be compressed at a fast level in gzip, bzip2, xz or zstd,
 * so a target can compare a compressed file with its plain one. Every failure of a library or of a
 * file write goes through fail, so such a failure aborts the run just as a broken property does.
 */
#include "fuzz_support.h"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {
namespace {

struct scratch {
  std::string path;
  scratch() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tessel-fuzz-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so the pattern string ends up holding the directory's
    // name.
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch directory");
    path = pattern;
  }
  ~scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string gzip(std::string_view bytes) {
  z_stream z{};
  // A windowBits value of 15 + 16 makes zlib write a gzip header and trailer instead of a raw zlib
  // stream; the level is 1.
  if (deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) fail("deflateInit2");
  // deflateBound plus 32 spare bytes leaves room for one Z_FINISH call to finish the stream. If it
  // does not finish, the result is not Z_STREAM_END and the run aborts.
  std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) fail("deflate");
  return out;
}

std::string bzip2(std::string_view bytes) {
  // The buffer is the input size plus 1% plus 700 bytes. The call overwrites size with the bytes
  // actually written; block size 1, no verbosity, default work factor.
  auto size = static_cast<unsigned>(bytes.size() + bytes.size() / 100 + 700);
  std::string out(size, '\0');
  if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char *>(bytes.data()),
                               static_cast<unsigned>(bytes.size()), 1, 0, 0) != BZ_OK)
    fail("BZ2_bzBuffToBuffCompress");
  out.resize(size);
  return out;
}

std::string xz(std::string_view bytes) {
  std::string out(lzma_stream_buffer_bound(bytes.size()), '\0');
  size_t written = 0;
  // Uses preset 0 with a CRC64 check; written receives the output length.
  if (lzma_easy_buffer_encode(
          0, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t *>(bytes.data()),
          bytes.size(), reinterpret_cast<uint8_t *>(out.data()), &written, out.size()) != LZMA_OK)
    fail("lzma_easy_buffer_encode");
  out.resize(written);
  return out;
}

std::string zstd(std::string_view bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  // Uses level 1. A zstd error code comes back as n and is caught by ZSTD_isError.
  const size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 1);
  if (ZSTD_isError(n)) fail("ZSTD_compress");
  out.resize(n);
  return out;
}

}  // namespace

const std::string &scratch_dir() {
  // A function-local static, made on the first call, so a target that never writes a file makes no
  // directory.
  static const scratch dir;
  return dir.path;
}

std::string write_scratch_file(const char *name, std::string_view bytes) {
  std::string path = scratch_dir() + "/" + name;
  // O_TRUNC drops what an earlier input left in the file of the same name.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot write a scratch file", path);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop runs until all are written. A zero or
  // negative return aborts the run.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) fail("cannot write a scratch file", path);
    done += static_cast<size_t>(n);
  }
  close(fd);
  return path;
}

// Any kind outside 1 to 4 returns the bytes uncompressed.
std::string compress(int kind, std::string_view bytes) {
  switch (kind) {
    case 1: return gzip(bytes);
    case 2: return bzip2(bytes);
    case 3: return xz(bytes);
    case 4: return zstd(bytes);
    default: return std::string(bytes);
  }
}

// The detail is cut to 400 bytes. abort ends the run so that libFuzzer keeps the input.
void fail(const char *what, std::string_view detail) {
  std::fprintf(stderr, "fuzz property broken: %s", what);
  if (!detail.empty())
    std::fprintf(stderr, ": %.*s", static_cast<int>(std::min<size_t>(detail.size(), 400)),
                 detail.data());
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace fuzz
