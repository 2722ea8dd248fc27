// Dumps kept compressed (.gz, .bz2, .xz, .zst, .7z; SQL or XML) are read
// through the matching library, recognised by their first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mw_source/dump_source.h"

enum class compression { none, gzip, bzip2, xz, zstd, seven_zip };

// How many of a file's first bytes detect_compression looks at, at most.
inline constexpr size_t kCompressionMagicSize = 8;

// What the first bytes of a file say about its compression.
compression detect_compression(const uint8_t *head, size_t n);

// A source that decompresses what `raw` delivers. A 7z archive is no
// stream (seven_zip_source reads it): raw is handed back as it is. With
// threads above 1, .xz is decoded by liblzma's multithreaded decoder, which
// starts that many threads (see parallel_decoding.h).
std::unique_ptr<dump_source> decompressing_source(compression kind,
                                                  std::unique_ptr<dump_source> raw,
                                                  unsigned threads = 1);
