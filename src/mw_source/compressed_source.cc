/*
 * Wraps a raw dump source in a decompressor chosen from the file's leading magic bytes.
 * decoder_source holds the shared loop: it pulls 64 KiB blocks of compressed input from the raw
 * source and calls a subclass's step until output appears, restarting the decoder when one stream
 * ends and more input follows. The gzip, bzip2, xz and zstd subclasses each adapt one library's
 * stream state to that step and restart pair. Once a read fails, every later read returns -1.
 * Uncompressed and 7z input come back as the raw source unchanged.
 */
#include "mw_source/compressed_source.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr size_t kInputBlock = 65536;

// The shared frame: input is pulled from the raw source in blocks, the
// decoder's step turns it into output. A decoder reports the end of its
// stream; input that ends before that is a truncated dump.
class decoder_source : public dump_source {
 public:
  explicit decoder_source(std::unique_ptr<dump_source> raw) : raw_(std::move(raw)) {}

  // Returns a positive byte count, 0 only once a stream has finished and the raw input is used up,
  // or -1 with the error kept.
  int64_t read(void *buf, size_t n) override {
    if (failed_) return -1;
    size_t produced = 0;
    auto *out = static_cast<uint8_t *>(buf);
    // A decoder may consume a whole block, a header for instance, without producing a byte, so the
    // loop runs until something comes out.
    while (produced == 0) {
      // The raw source is read only when the previous block is used up; a raw read of 0 sets
      // raw_eof_ with in_avail_ at 0.
      if (in_avail_ == 0 && !raw_eof_) {
        int64_t got = raw_->read(in_, kInputBlock);
        if (got < 0) return fail(raw_->error());
        raw_eof_ = got == 0;
        in_next_ = in_;
        in_avail_ = static_cast<size_t>(got);
      }
      if (finished_) {
        // Concatenated streams (gzip and others allow several members).
        if (in_avail_ == 0 && raw_eof_) return 0;
        if (!restart()) return fail("cannot restart the decoder");
        finished_ = false;
      }
      size_t before_in = in_avail_;
      size_t out_room = n - produced;
      int rc = step(out + produced, &out_room);
      // step returns the room left, so room given minus room left is what it wrote: with n of
      // 65536 and 1000 left, 64536 bytes were produced.
      produced += (n - produced) - out_room;
      if (rc < 0) return fail(message_.empty() ? "corrupt compressed data" : message_);
      if (rc == 1) finished_ = true;
      // No output, no stream end, no input consumed and nothing more to pull: the decoder cannot
      // move on, so the input stopped mid-stream.
      if (produced == 0 && !finished_ && in_avail_ == before_in && raw_eof_)
        return fail("compressed data ends early");
    }
    return static_cast<int64_t>(produced);
  }

  // Progress counts the compressed bytes of the file, not the decoded ones.
  uint64_t raw_bytes_read() const override { return raw_->raw_bytes_read(); }

 protected:
  // Decodes from in_next_/in_avail_ into out (room *out_room, left room on
  // return). 0: go on, 1: end of a stream, -1: error.
  virtual int step(uint8_t *out, size_t *out_room) = 0;
  virtual bool restart() = 0;

  // The unread part of in_, consumed by step and refilled by read.
  uint8_t *in_next_ = nullptr;
  size_t in_avail_ = 0;
  bool raw_eof_ = false;  // everything the raw source holds has been pulled
  // Set by a subclass's step to give the library's own error text.
  std::string message_;

 private:
  int64_t fail(const std::string &why) {
    failed_ = true;
    error_ = why;
    return -1;
  }

  std::unique_ptr<dump_source> raw_;
  uint8_t in_[kInputBlock];
  bool finished_ = false;
  bool failed_ = false;
};

class gzip_source final : public decoder_source {
 public:
  explicit gzip_source(std::unique_ptr<dump_source> raw) : decoder_source(std::move(raw)) {
    // Window bits 15 plus 16 make zlib expect a gzip header and trailer instead of a zlib one.
    ok_ = inflateInit2(&z_, 15 + 16) == Z_OK;
  }
  ~gzip_source() override { inflateEnd(&z_); }

 protected:
  int step(uint8_t *out, size_t *out_room) override {
    if (!ok_) return -1;
    z_.next_in = in_next_;
    z_.avail_in = static_cast<uInt>(in_avail_);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(*out_room);
    int rc = inflate(&z_, Z_NO_FLUSH);
    in_next_ = z_.next_in;
    in_avail_ = z_.avail_in;
    *out_room = z_.avail_out;
    if (rc == Z_STREAM_END) return 1;
    // Z_BUF_ERROR only means no progress was possible with the input or room given; the outer loop
    // then supplies more input.
    if (rc == Z_OK || rc == Z_BUF_ERROR) return 0;
    if (z_.msg != nullptr) message_ = z_.msg;
    return -1;
  }
  // inflateReset keeps the gzip setting for the next member.
  bool restart() override { return inflateReset(&z_) == Z_OK; }

 private:
  z_stream z_{};
  bool ok_ = false;
};

class bzip2_source final : public decoder_source {
 public:
  explicit bzip2_source(std::unique_ptr<dump_source> raw) : decoder_source(std::move(raw)) {
    // Verbosity 0 and small 0 select libbz2's default, faster, larger-memory decoder.
    ok_ = BZ2_bzDecompressInit(&bz_, 0, 0) == BZ_OK;
  }
  ~bzip2_source() override {
    if (ok_) BZ2_bzDecompressEnd(&bz_);
  }

 protected:
  int step(uint8_t *out, size_t *out_room) override {
    if (!ok_) return -1;
    bz_.next_in = reinterpret_cast<char *>(in_next_);
    bz_.avail_in = static_cast<unsigned>(in_avail_);
    bz_.next_out = reinterpret_cast<char *>(out);
    bz_.avail_out = static_cast<unsigned>(*out_room);
    int rc = BZ2_bzDecompress(&bz_);
    in_next_ = reinterpret_cast<uint8_t *>(bz_.next_in);
    in_avail_ = bz_.avail_in;
    *out_room = bz_.avail_out;
    if (rc == BZ_STREAM_END) return 1;
    return rc == BZ_OK ? 0 : -1;
  }
  bool restart() override {
    // libbz2 has no reset, so the next stream gets a freshly initialised state.
    BZ2_bzDecompressEnd(&bz_);
    bz_ = bz_stream{};
    ok_ = BZ2_bzDecompressInit(&bz_, 0, 0) == BZ_OK;
    return ok_;
  }

 private:
  bz_stream bz_{};
  bool ok_ = false;
};

class xz_source final : public decoder_source {
 public:
  xz_source(std::unique_ptr<dump_source> raw, unsigned threads) : decoder_source(std::move(raw)) {
    if (threads <= 1) {
      // UINT64_MAX sets no memory limit; LZMA_CONCATENATED makes liblzma decode back-to-back .xz
      // streams itself.
      ok_ = lzma_stream_decoder(&lz_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
      return;
    }
    // The blocks of a multi-block file (xz -T) are decoded in parallel; a
    // file of one block is decoded in one thread, as without.
    lzma_mt mt{};
    mt.flags = LZMA_CONCATENATED;
    mt.threads = threads;
    // Above a quarter of physical memory the threaded decoder falls back to one thread;
    // memlimit_stop of UINT64_MAX never stops decoding for memory.
    mt.memlimit_threading = lzma_physmem() / 4;
    mt.memlimit_stop = UINT64_MAX;
    ok_ = lzma_stream_decoder_mt(&lz_, &mt) == LZMA_OK;
  }
  ~xz_source() override { lzma_end(&lz_); }

 protected:
  int step(uint8_t *out, size_t *out_room) override {
    if (!ok_) return -1;
    lz_.next_in = in_next_;
    lz_.avail_in = in_avail_;
    lz_.next_out = out;
    lz_.avail_out = *out_room;
    // With LZMA_CONCATENATED the decoder needs LZMA_FINISH to know the
    // input has ended.
    lzma_ret rc = lzma_code(&lz_, in_avail_ == 0 && raw_eof_ ? LZMA_FINISH : LZMA_RUN);
    in_next_ = const_cast<uint8_t *>(lz_.next_in);
    in_avail_ = lz_.avail_in;
    *out_room = lz_.avail_out;
    if (rc == LZMA_STREAM_END) return 1;
    if (rc == LZMA_OK || rc == LZMA_BUF_ERROR) return 0;
    return -1;
  }
  // With LZMA_CONCATENATED, LZMA_STREAM_END follows LZMA_FINISH, given only when input is
  // exhausted, so read returns 0 before reaching this.
  bool restart() override { return false; }  // concatenation is handled inside

 private:
  lzma_stream lz_ = LZMA_STREAM_INIT;
  bool ok_ = false;
};

class zstd_source final : public decoder_source {
 public:
  explicit zstd_source(std::unique_ptr<dump_source> raw)
      : decoder_source(std::move(raw)), ctx_(ZSTD_createDCtx()) {}
  ~zstd_source() override { ZSTD_freeDCtx(ctx_); }

 protected:
  int step(uint8_t *out, size_t *out_room) override {
    if (ctx_ == nullptr) return -1;
    ZSTD_inBuffer in{in_next_, in_avail_, 0};
    ZSTD_outBuffer o{out, *out_room, 0};
    size_t rc = ZSTD_decompressStream(ctx_, &o, &in);
    in_next_ += in.pos;
    in_avail_ -= in.pos;
    *out_room -= o.pos;
    if (ZSTD_isError(rc)) {
      message_ = ZSTD_getErrorName(rc);
      return -1;
    }
    // ZSTD_decompressStream returns 0 once a frame is complete and fully flushed, and a hint of
    // further input otherwise.
    return rc == 0 ? 1 : 0;
  }
  // ZSTD_decompressStream begins the next frame on its own after one ends.
  bool restart() override { return true; }  // the context continues by itself

 private:
  ZSTD_DCtx *ctx_;
};

}  // namespace

// A head shorter than a magic never matches it, so too few bytes give none.
compression detect_compression(const uint8_t *head, size_t n) {
  auto starts = [&](std::initializer_list<uint8_t> magic) {
    return n >= magic.size() && std::equal(magic.begin(), magic.end(), head);
  };
  if (starts({0x1f, 0x8b})) return compression::gzip;
  if (starts({'B', 'Z', 'h'})) return compression::bzip2;
  if (starts({0xfd, '7', 'z', 'X', 'Z', 0x00})) return compression::xz;
  if (starts({0x28, 0xb5, 0x2f, 0xfd})) return compression::zstd;
  if (starts({'7', 'z', 0xbc, 0xaf, 0x27, 0x1c})) return compression::seven_zip;
  return compression::none;
}

std::unique_ptr<dump_source> decompressing_source(compression kind,
                                                  std::unique_ptr<dump_source> raw,
                                                  unsigned threads) {
  switch (kind) {
    case compression::gzip: return std::make_unique<gzip_source>(std::move(raw));
    case compression::bzip2: return std::make_unique<bzip2_source>(std::move(raw));
    case compression::xz: return std::make_unique<xz_source>(std::move(raw), threads);
    case compression::zstd: return std::make_unique<zstd_source>(std::move(raw));
    // 7z is recognised but not decoded here: like none, it gets the raw source back.
    case compression::none:
    case compression::seven_zip: break;
  }
  return raw;
}
