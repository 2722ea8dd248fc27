// Base64 as an export's upload contents hold it, decoded as it streams in:
// the characters come in pieces of any size (expat's), so a group of four
// may be cut anywhere, and line breaks and other white space between them
// are passed over. Strict otherwise: a character base64 does not use, or
// anything but padding and white space after the first '=', is refused
// rather than taken for the end of the data. A last group left without its
// padding is read as if it had it.
#pragma once

#include <cstddef>
#include <cstdint>

class base64_stream {
 public:
  // The most bytes decode writes for len characters.
  static constexpr size_t max_decoded(size_t len) { return len / 4 * 3 + 3; }

  // Decodes [in, in + len) into out, which has room for max_decoded(len)
  // bytes. The count of bytes written, or -1 when the characters are no
  // base64 (the stream is then of no further use).
  int64_t decode(const char *in, size_t len, uint8_t *out);
  // The end of the characters: writes what a last unpadded group holds
  // (at most 2 bytes). The count, or -1 when the data stops where no group
  // can end (a lone character, or padding left short).
  int64_t finish(uint8_t *out);

 private:
  uint32_t bits_ = 0;
  uint8_t held_ = 0;          // characters of the group so far
  uint8_t padding_left_ = 0;  // '=' still due after the first one
  bool padded_ = false;
};
