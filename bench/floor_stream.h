// The input of the floor measurement: the fast-import stream of a dump's
// whole history, written to a file before any clock starts.
#pragma once

#include <string>

// Reads dump into a store exactly as the import does (a spool in
// store_dir, texts flushed, links resolved) and writes the stream a fast
// import into an empty branch refs/heads/main would send to git fast-import
// into stream_path. 0, or -1 with a message in err.
int write_floor_stream(const std::string &dump, const std::string &store_dir,
                       const std::string &stream_path, char *err, size_t err_size);
