// What every fuzz target needs: a private scratch directory for the files
// and spools of one process, a way to put bytes into a file there, and a
// check that stops the run on a broken property (libFuzzer saves the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// A directory made once per process and removed at its exit.
const std::string &scratch_dir();

// Writes bytes to a file named name in the scratch directory, replacing it;
// returns its path. Aborts when the file cannot be written, which is not a
// finding about the input.
std::string write_scratch_file(const char *name, std::string_view bytes);

// The bytes compressed in the format chosen by kind (0 none, 1 gzip,
// 2 bzip2, 3 xz, 4 zstd).
std::string compress(int kind, std::string_view bytes);

// Stops the process with a message when a property does not hold.
[[noreturn]] void fail(const char *what, std::string_view detail = {});
inline void check(bool holds, const char *what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

}  // namespace fuzz
