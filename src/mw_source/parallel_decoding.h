// Decompression on several cores, for the command-line tool: the library
// never raises the count, so it starts no thread and no process. With more
// than one core allowed, a dump file's decoding overlaps its parsing: .xz
// through liblzma's multithreaded decoder, .bz2 through `lbzip2 -dc` when
// it is installed, every compression in a thread of its own ahead of the
// reader. Pipes and standard input are decoded in the reading thread.
#pragma once

#include <memory>

#include "mw_source/dump_source.h"

// The cores the decoding of the dumps opened from now on may take; 1 (the
// default) for none besides the reading thread. Set before reading, from
// one thread.
void set_decoding_threads(unsigned threads);
unsigned decoding_threads();

// A source that reads inner ahead in a thread of its own, a few blocks at
// most, and hands the blocks on as they are asked for.
std::unique_ptr<dump_source> read_ahead_source(std::unique_ptr<dump_source> inner);

// `lbzip2 -d -c -n threads` reading the .bz2 file open on fd (from where
// it stands), as a child process whose output is the source. Null when
// lbzip2 cannot be started (it is not installed): fd is left to the caller.
// The child's failure (a nonzero exit, a signal) is a read failure with
// its message; it is always waited for, and no descriptor of it stays
// open in this process.
std::unique_ptr<dump_source> lbzip2_source(int fd, unsigned threads);
