// 7z archives, as Wikimedia publishes its history dumps, read through
// libarchive. A 7z keeps its index at the end of the file, so it is read
// from a file that can be read at any place, never from a pipe.
#pragma once

#include <cstdint>
#include <memory>

#include "mw_source/dump_source.h"
#include "platform/unique_fd.h"

// A source delivering the one file the 7z archive on fd holds (size bytes
// on disk). An archive holding no file, or several, fails at the first
// read, naming the files it holds; so do damaged or cut archives.
std::unique_ptr<dump_source> seven_zip_source(unique_fd fd, uint64_t size);

// A source that fails at the first read, saying why a 7z archive cannot be
// read from a pipe and what to do instead.
std::unique_ptr<dump_source> unseekable_seven_zip_source();
