/*
 * Compares base-36 SHA-1 strings and computes a file's SHA-1 in base 36. same_base36 strips
 * leading zeros and lower-cases both sides before comparing, so "00A1" and "a1" match.
 * file_sha1_base36 streams the descriptor through the caller's buffer into an OpenSSL SHA-1
 * context, counting bytes, then converts the 20-byte digest with sha1_base36.
 */
#include "mw_files/content_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

namespace {

// Lower-case digits without the leading zeros.
std::string_view significant(std::string_view digits, std::string *lowered) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  // Only ASCII capitals are lowered; the result is kept in *lowered so the returned view stays
  // valid while that string lives.
  lowered->clear();
  for (char c : digits) *lowered += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return *lowered;
}

struct digest_free {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

bool same_base36(std::string_view a, std::string_view b) {
  std::string la, lb;
  return significant(a, &la) == significant(b, &lb);
}

int file_sha1_base36(int fd, char *buffer, size_t buffer_size, std::string *sha1, uint64_t *size) {
  std::unique_ptr<EVP_MD_CTX, digest_free> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) return ENOMEM;
  // The bytes are read once, front to back: tell the kernel to read ahead.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer, buffer_size);
    if (got == 0) break;
    if (got < 0) {
      // A read cut short by a signal is retried rather than failing the hash.
      if (errno == EINTR) continue;
      return errno;
    }
    if (EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(got)) != 1) return ENOMEM;
    total += static_cast<uint64_t>(got);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 20) return ENOMEM;
  unsigned char sha[20];
  std::copy(digest, digest + 20, sha);
  *sha1 = sha1_base36(sha);
  *size = total;
  return 0;
}
