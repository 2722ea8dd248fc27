// The checksums MediaWiki stores beside a text or a comment, computed as it
// computes them, so that a reader checking them finds them right.
#pragma once

#include <cstddef>
#include <string_view>

#include "int_types.h"

namespace gen_dump {

// SHA-1 of n bytes; exits the program if the crypto library cannot give it.
void sha1(const void *data, size_t n, u8 out[20]);

// SHA-1 as MediaWiki stores it (rev_sha1, content_sha1): base 36,
// zero-padded to 31 digits.
void base36_31(const u8 d[20], char out[31]);

// CRC-32 of a comment's text; comment_hash is it as a signed 32-bit number.
u32 crc32_of(std::string_view text);

}  // namespace gen_dump
