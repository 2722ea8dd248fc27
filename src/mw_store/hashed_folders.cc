#include "mw_store/hashed_folders.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

// The MD5 of bytes into digest (16 bytes); false when the library refuses.
bool md5(std::string_view bytes, unsigned char *digest) {
  unsigned int size = 0;
  return EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) == 1 &&
         size == 16;
}

}  // namespace

bool md5_available() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  // The MD5 of "" begins d4 1d 8c d9.
  static const unsigned char kEmpty[] = {0xd4, 0x1d, 0x8c, 0xd9};
  return md5("", digest) && memcmp(digest, kEmpty, sizeof kEmpty) == 0;
}

std::string md5_folders(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char digest[EVP_MAX_MD_SIZE] = {};
  if (!md5(name, digest)) return "";
  const char high = kHex[digest[0] >> 4], low = kHex[digest[0] & 0xf];
  return std::string{high, '/', high, low};
}
