/*
 * Computes SHA-1 through OpenSSL's EVP interface, writes a 20-byte digest as base-36 text, and
 * computes zlib CRC-32 of a string. SHA-1 reuses one static context, and any library failure ends
 * the process.
 */
#include "checksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace gen_dump {
namespace {

// One digest context for the whole run, reset for every text.
struct Sha1 {
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  ~Sha1() { EVP_MD_CTX_free(ctx); }
  void operator()(const void *data, size_t n, u8 out[20]) {
    unsigned len = 0;
    // Re-initialising on each call discards the previous text's state.
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx, data, n) != 1 || EVP_DigestFinal_ex(ctx, out, &len) != 1 ||
        len != 20) {
      std::fprintf(stderr, "gen_dump: the crypto library cannot compute SHA-1\n");
      std::exit(1);
    }
  }
};

}  // namespace

void sha1(const void *data, size_t n, u8 out[20]) {
  static Sha1 digest;
  digest(data, n, out);
}

void base36_31(const u8 d[20], char out[31]) {
  u32 w[5];
  for (int i = 0; i < 5; ++i)
    w[i] = (u32(d[4 * i]) << 24) | (u32(d[4 * i + 1]) << 16) | (u32(d[4 * i + 2]) << 8) |
           u32(d[4 * i + 3]);
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Long division of the 160-bit big-endian number by 36 produces the least significant digit
  // first, filled from the right; 31 digits suffice because 36^31 exceeds 2^160. Leading zeros are
  // kept and no NUL is written.
  for (int i = 30; i >= 0; --i) {
    u64 rem = 0;
    for (int j = 0; j < 5; ++j) {
      // rem is below 36, so cur fits in 64 bits.
      u64 cur = (rem << 32) | w[j];
      w[j] = static_cast<u32>(cur / 36);
      rem = cur % 36;
    }
    out[i] = digits[rem];
  }
}

u32 crc32_of(std::string_view text) {
  // This is the zlib CRC starting value.
  uLong c = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB at once; comments are far shorter.
  c = crc32(c, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<u32>(c);
}

}  // namespace gen_dump
