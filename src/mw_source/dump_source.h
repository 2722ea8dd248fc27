// Where the stream's blocks come from: a plain file, a decompressor over a
// file, or (in tests) memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class dump_source {
 public:
  virtual ~dump_source() = default;
  // Fills up to n bytes; the count, 0 at the end of input, -1 on a read or
  // decoding error (described by error()).
  virtual int64_t read(void *buf, size_t n) = 0;
  const std::string &error() const { return error_; }
  // Bytes taken from the file so far: for a compressed dump, fewer than
  // read() has delivered.
  virtual uint64_t raw_bytes_read() const { return delivered_; }

 protected:
  std::string error_;
  uint64_t delivered_ = 0;  // kept up to date by sources that read a file
};

// A source over a copy of the given bytes.
std::unique_ptr<dump_source> memory_source(std::string bytes);

// Opens the dump at path. Null with *error_number set (EISDIR for a
// directory) when it cannot be opened. *file_size receives the size of the
// file on disk.
std::unique_ptr<dump_source> open_dump_source(const char *path, uint64_t *file_size,
                                              int *error_number);

// The same over an open descriptor, which the source owns from then on
// (closed on every path). A pipe, a terminal or any other file without a
// size gets *file_size 0, and its compression is told from the first bytes
// it delivers, which the source then delivers again.
std::unique_ptr<dump_source> open_dump_descriptor(int fd, uint64_t *file_size, int *error_number);

// A source that delivers head, then whatever rest delivers: head is bytes
// already read from rest's input, so raw_bytes_read is rest's own.
std::unique_ptr<dump_source> replaying_source(std::string head, std::unique_ptr<dump_source> rest);
