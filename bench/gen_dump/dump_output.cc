/*
 * Passes the buffered bytes to the file unless discarding, and counts them into written_ either
 * way, so bytes() is right in both modes.
 */
#include "dump_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace gen_dump {

void DumpOutput::flush() {
  if (!discard_ && !buf_.empty()) {
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
      std::fprintf(stderr, "gen_dump: write failed: %s\n", std::strerror(errno));
      std::exit(1);
    }
  }
  written_ += buf_.size();
  buf_.clear();
}

}  // namespace gen_dump
