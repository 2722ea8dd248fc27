// Where a dump's bytes go: a file (or standard output) through a large
// buffer, or nowhere, when only the dump's size is wanted (--size measures
// the part of the SQL dump that does not grow with the revisions by writing
// it to nowhere).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "int_types.h"

namespace gen_dump {

class DumpOutput {
 public:
  // discard: count the bytes, write none; f is not used then.
  DumpOutput(FILE *f, bool discard) : f_(f), discard_(discard) {
    buf_.reserve(kFlush + (4u << 20));
  }
  void put(std::string_view s) {
    buf_.append(s.data(), s.size());
    if (buf_.size() >= kFlush) flush();
  }
  // Writes what is buffered; exits the program if the file cannot take it.
  void flush();
  // Every byte put so far, written or still buffered.
  u64 bytes() const { return written_ + buf_.size(); }

 private:
  static constexpr size_t kFlush = 8u << 20;
  FILE *f_;
  bool discard_;
  std::string buf_;
  u64 written_ = 0;
};

}  // namespace gen_dump
