// The SHA-1 of a file's bytes as MediaWiki's tables keep it: base 36, 31
// digits, zero-padded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mw_store/uploads.h"  // sha1_base36

// Whether two base-36 SHA-1s are the same number: a table may keep its
// digits in capitals or without the leading zeros.
bool same_base36(std::string_view a, std::string_view b);

// Reads the open file fd to its end through buffer (size bytes, reused:
// the file is never held whole), leaving its SHA-1 in base 36 in *sha1 and
// the bytes read in *size. 0, or the error number of a failed read (ENOMEM
// when the crypto library fails).
int file_sha1_base36(int fd, char *buffer, size_t buffer_size, std::string *sha1, uint64_t *size);
