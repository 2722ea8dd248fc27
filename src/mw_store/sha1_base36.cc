#include <cstdint>
#include <cstring>
#include <string>

#include "mw_store/uploads.h"

std::string sha1_base36(const unsigned char (&digest)[20]) {
  // 36^31 > 2^160, so 31 digits hold every digest.
  constexpr size_t kDigits = 31;
  unsigned char number[20];
  memcpy(number, digest, sizeof number);
  std::string text(kDigits, '0');
  for (size_t at = kDigits; at-- > 0;) {
    // One long division of the big-endian number by 36; the remainder is
    // the next digit from the right.
    unsigned remainder = 0;
    for (unsigned char &byte : number) {
      const unsigned value = remainder << 8 | byte;
      byte = static_cast<unsigned char>(value / 36);
      remainder = value % 36;
    }
    text[at] = "0123456789abcdefghijklmnopqrstuvwxyz"[remainder];
  }
  return text;
}
