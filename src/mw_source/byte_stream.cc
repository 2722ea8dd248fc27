// The stream both readers take their bytes from, block by block.
#include "mw_source/byte_stream.h"

#include "platform/cancel.h"

namespace {

// Marks the end of input: an interruption, a read error or the real end.
void note_end(byte_stream_t *s, int64_t got) {
  s->eof = true;
  s->interrupted = ov_cancel_signal() != 0;
  s->failed = got < 0 && !s->interrupted;
}

void count_block(byte_stream_t *s, uint64_t n) {
  s->bytes_read += n;
  if (s->on_block != nullptr) s->on_block(s->on_block_context, s->source->raw_bytes_read());
}

}  // namespace

bool stream_refill(byte_stream_t *s) {
  if (s->eof) return false;
  if (ov_cancel_signal() != 0) {
    s->eof = s->interrupted = true;
    s->pos = s->len = 0;
    return false;
  }
  int64_t got = s->end_held ? s->held_result : s->source->read(s->buf, kStreamBlock);
  if (got <= 0) {
    note_end(s, got);
    s->pos = s->len = 0;
    return false;
  }
  s->pos = 0;
  s->len = static_cast<uint64_t>(got);
  count_block(s, s->len);
  return true;
}

size_t stream_fill_head(byte_stream_t *s, size_t n) {
  if (n > kStreamBlock) n = kStreamBlock;
  // A decompressor may hand out a few bytes at a time; the head must hold
  // enough of the dump to tell its format.
  while (s->pos == 0 && s->len < n && !s->eof && !s->end_held) {
    int64_t got = s->source->read(s->buf + s->len, kStreamBlock - s->len);
    if (got <= 0) {
      // The buffered bytes are still to be read: the end waits for them.
      s->end_held = true;
      s->held_result = got;
      break;
    }
    s->len += static_cast<uint64_t>(got);
    count_block(s, static_cast<uint64_t>(got));
  }
  return s->len - s->pos;
}

std::unique_ptr<byte_stream_t> stream_open(std::unique_ptr<dump_source> source) {
  auto s = std::make_unique<byte_stream_t>();
  s->source = std::move(source);
  return s;
}

std::unique_ptr<byte_stream_t> open_byte_stream(const char *path, const char *what,
                                                uint64_t *file_size, mw_failure *failure) {
  int error_number = 0;
  auto source = open_dump_source(path, file_size, &error_number);
  if (!source) {
    *failure = failure_of_errno(mw_failure::kind::open_input, path, error_number);
    failure->input = what;
    return nullptr;
  }
  return stream_open(std::move(source));
}

bool stream_failure(const byte_stream_t &s, const char *what, const char *path,
                    mw_failure *failure) {
  if (s.interrupted) {
    *failure = failure_of_message(kInterruptedMessage);
  } else if (s.failed) {
    failure->what = mw_failure::kind::read_input;
    failure->input = what;
    failure->subject = path;
    failure->reason = s.source->error();
  } else {
    return false;
  }
  return true;
}
