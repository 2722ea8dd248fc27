// The buffered byte stream both dump readers work on: 64 KiB blocks of the
// dump's bytes (decompressed), with the progress of the file read, and the
// per-byte primitives inline so that delivering a byte costs one bounds test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mw_source/dump_source.h"
#include "platform/ascii.h"
#include "platform/failure.h"

inline constexpr size_t kStreamBlock = 65536;

// Told, after every block, how many bytes of the dump file have been read:
// the file's own bytes, compressed or not.
using stream_progress_fn = void (*)(void *context, uint64_t bytes_read);

struct byte_stream_t {
  std::unique_ptr<dump_source> source;
  uint64_t pos = 0;          // next byte to deliver
  uint64_t len = 0;          // valid bytes in buf
  bool eof = false;          // set once a block read delivered nothing; never reset
  bool failed = false;       // the source reported an error (eof is set too)
  bool interrupted = false;  // stopped on request (eof is set too)
  // The head's reads (stream_fill_head) met the end of input, or a read
  // error (-1), while bytes were still buffered: the next refill ends there.
  bool end_held = false;
  int64_t held_result = 0;
  uint64_t bytes_read = 0;
  stream_progress_fn on_block = nullptr;
  void *on_block_context = nullptr;
  alignas(64) uint8_t buf[kStreamBlock];
};

// Reads the next block. False at the end of input (eof is then set).
bool stream_refill(byte_stream_t *s);

// Before anything is consumed: reads on until at least n bytes (at most
// kStreamBlock) are buffered or the input ends, and returns how many are.
// What the first bytes say about the dump's format needs them all at once,
// however few a decompressor hands out per read. Later calls change nothing.
size_t stream_fill_head(byte_stream_t *s, size_t n);

inline int stream_next_char(byte_stream_t *s) {
  if (s->pos >= s->len && !stream_refill(s)) return -1;
  return s->buf[s->pos++];
}

inline int stream_peek_char(byte_stream_t *s) {
  if (s->pos >= s->len && !stream_refill(s)) return -1;
  return s->buf[s->pos];
}

inline void stream_skip_ws(byte_stream_t *s) {
  for (;;) {
    if (s->pos >= s->len && !stream_refill(s)) return;
    if (!ascii::is_space(s->buf[s->pos])) return;
    ++s->pos;
  }
}

// Bytes of the input consumed so far.
inline uint64_t stream_offset(const byte_stream_t *s) { return s->bytes_read - (s->len - s->pos); }

// Makes a stream over source (owned by the stream). The stream is large;
// it lives on the heap.
std::unique_ptr<byte_stream_t> stream_open(std::unique_ptr<dump_source> source);

// Opens the dump at path as a stream over its bytes, decompressed (see
// open_dump_source for *file_size). Null with the failure described, the
// file named as `what` ("SQL file"), when it cannot be opened.
std::unique_ptr<byte_stream_t> open_byte_stream(const char *path, const char *what,
                                                uint64_t *file_size, mw_failure *failure);

// After a reader stopped: true with the failure described when the stream
// ended by a read error or an interruption rather than at the end of the
// file, which a reader must not take for a whole dump.
bool stream_failure(const byte_stream_t &s, const char *what, const char *path,
                    mw_failure *failure);
