// The tool's decoders on several cores (liblzma's multithreaded decoder,
// lbzip2 as a child process, decoding a few blocks ahead in a thread)
// deliver the very bytes the reading thread's own decoders do, fail on a cut
// or damaged file as they fail, and leave no child process and no
// descriptor behind.
#include <bzlib.h>
#include <dirent.h>
#include <lzma.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mw_reader/read_dump.h"
#include "mw_source/dump_source.h"
#include "mw_source/parallel_decoding.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// Parallel decoding for the length of a scope; the library's 1 after it.
struct cores_allowed {
  explicit cores_allowed(unsigned n) { set_decoding_threads(n); }
  ~cores_allowed() { set_decoding_threads(1); }
};

// 2 MB of an SQL dump's kind of bytes: enough for several bzip2 blocks
// (900 kB each) and several xz blocks.
const std::string &sample_bytes() {
  static const std::string bytes = [] {
    std::string s;
    s.reserve(2 << 20);
    uint32_t x = 12345;
    while (s.size() < (2u << 20)) {
      x = x * 1103515245 + 12345;
      s += "INSERT INTO `text` VALUES (" + std::to_string(x % 100000) + ",'text " +
           std::to_string(x >> 7) + "','utf-8');\n";
    }
    return s;
  }();
  return bytes;
}

std::string bzip2_bytes(const std::string &in) {
  unsigned int len = static_cast<unsigned>(in.size() + in.size() / 100 + 1024);
  std::string out(len, '\0');
  BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char *>(in.data()),
                           static_cast<unsigned>(in.size()), 9, 0, 0);
  out.resize(len);
  return out;
}

// Blocks of 256 KiB, as `xz -T` writes them, so that they decode in
// parallel.
std::string xz_blocks(const std::string &in) {
  lzma_mt mt{};
  mt.threads = 2;
  mt.block_size = 256 << 10;
  mt.preset = 1;
  mt.check = LZMA_CHECK_CRC64;
  lzma_stream lz = LZMA_STREAM_INIT;
  std::string out(lzma_stream_buffer_bound(in.size()), '\0');
  if (lzma_stream_encoder_mt(&lz, &mt) != LZMA_OK) return "";
  lz.next_in = reinterpret_cast<const uint8_t *>(in.data());
  lz.avail_in = in.size();
  lz.next_out = reinterpret_cast<uint8_t *>(out.data());
  lz.avail_out = out.size();
  while (lzma_code(&lz, LZMA_FINISH) == LZMA_OK) {}
  out.resize(out.size() - lz.avail_out);
  lzma_end(&lz);
  return out;
}

struct codec {
  const char *name;
  std::string (*compress)(const std::string &);
};
const codec kCodecs[] = {
    {"bzip2", bzip2_bytes}, {"xz", xz_blocks}, {"gzip", testing_support::gzip_bytes}};

// Everything the file's source delivers, or its error after "error: ".
std::string decoded(const std::string &path) {
  uint64_t size = 0;
  int error_number = 0;
  auto source = open_dump_source(path.c_str(), &size, &error_number);
  if (!source) return "cannot open";
  std::string out;
  std::vector<char> buf(65536);
  for (;;) {
    const int64_t got = source->read(buf.data(), buf.size());
    if (got < 0) return "error: " + source->error();
    if (got == 0) return out;
    out.append(buf.data(), static_cast<size_t>(got));
  }
}

TEST(ParallelDecoding, DeliversTheBytesOfTheReadingThreadsDecoders) {
  TempDir tmp;
  const std::string plain = sample_bytes();
  for (const codec &c : kCodecs) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / (std::string("dump.") + c.name);
    testing_support::write_file(path, c.compress(plain));
    const std::string alone = decoded(path);
    ASSERT_EQ(alone.size(), plain.size());
    EXPECT_TRUE(alone == plain);
    cores_allowed two(2);
    const std::string parallel = decoded(path);
    EXPECT_EQ(parallel.size(), plain.size());
    EXPECT_TRUE(parallel == plain);
  }
}

// The library's words and the tool's, on a cut and on a damaged file, with
// and without parallel decoding: the same kind of failure.
TEST(ParallelDecoding, CutOrDamagedFilesFailAsTheyDoWithoutIt) {
  TempDir tmp;
  const std::string plain = sample_bytes();
  for (const codec &c : kCodecs) {
    const std::string packed = c.compress(plain);
    std::string damaged = packed;
    for (size_t i = packed.size() / 2; i < packed.size() / 2 + 64; ++i) damaged[i] ^= 0x5a;
    const struct {
      const char *name;
      std::string bytes;
    } files[] = {{"cut", packed.substr(0, packed.size() / 2)}, {"damaged", damaged}};
    for (const auto &f : files) {
      const std::string path = tmp / (std::string(f.name) + "." + c.name);
      testing_support::write_file(path, f.bytes);
      for (unsigned cores : {1u, 2u}) {
        SCOPED_TRACE(std::string(c.name) + ", " + f.name + ", cores " + std::to_string(cores));
        cores_allowed allowed(cores);
        unique_store store(mw_store_create(nullptr));
        mw_failure failure;
        EXPECT_EQ(mw_read_dump(path.c_str(), store.get(), 0, &failure), -1);
        EXPECT_EQ(failure.what, mw_failure::kind::read_input);
        EXPECT_EQ(failure.user_message().rfind("Cannot read " + path + ": ", 0), 0u)
            << failure.user_message();
      }
    }
  }
}

size_t open_descriptors() {
  size_t n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

std::string children() {
  return testing_support::read_file("/proc/self/task/" + std::to_string(getpid()) + "/children");
}

bool lbzip2_installed() {
  return testing_support::run_command({"sh", "-c", "command -v lbzip2"}).exit_code == 0;
}

// lbzip2 ends in every way a child can: at the end of its output, failing
// on bad data, or stopped by its reader half-way. It is waited for each
// time (no zombie), and its pipes are closed.
TEST(ParallelDecoding, TheLbzip2ChildIsAlwaysWaitedForAndLeavesNoDescriptor) {
  if (!lbzip2_installed()) GTEST_SKIP() << "lbzip2 is not installed (scripts/install-deps.sh)";
  TempDir tmp;
  const std::string packed = bzip2_bytes(sample_bytes());
  std::string damaged = packed;
  for (size_t i = packed.size() / 2; i < packed.size() / 2 + 64; ++i) damaged[i] ^= 0x5a;
  testing_support::write_file(tmp / "whole.bz2", packed);
  testing_support::write_file(tmp / "damaged.bz2", damaged);
  const size_t descriptors = open_descriptors();
  cores_allowed two(2);
  EXPECT_EQ(decoded(tmp / "whole.bz2").size(), sample_bytes().size());
  const std::string failed = decoded(tmp / "damaged.bz2");
  EXPECT_EQ(failed.rfind("error: lbzip2 failed with exit status ", 0), 0u) << failed;
  {
    uint64_t size = 0;
    int error_number = 0;
    auto source = open_dump_source((tmp / "whole.bz2").c_str(), &size, &error_number);
    ASSERT_TRUE(source);
    char buf[4096];
    EXPECT_GT(source->read(buf, sizeof buf), 0);
    EXPECT_NE(children(), "");  // lbzip2 runs
  }
  EXPECT_EQ(children(), "");
  EXPECT_EQ(open_descriptors(), descriptors);
}

}  // namespace
