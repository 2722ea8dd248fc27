/*
 * Streams one upload's base64 through base64_stream into a block of decoded bytes. flush hashes
 * the held bytes with SHA-1 and then appends them to the store, so the digest covers exactly the
 * spooled bytes, in order. Calls go begin, then take, then finish; finish drains the decoder's
 * tail, flushes, and writes the digest in base 36.
 */
#include "mw_xml/upload_contents.h"

#include <algorithm>
#include <new>

namespace {

// Decoded bytes gather here before they are hashed and spooled: expat
// hands the base64 over line by line, 57 bytes each.
constexpr size_t kBlock = size_t{64} * 1024;
// The characters decoded at a time, so that their bytes always fit the
// block's free room.
constexpr size_t kCharacters = (kBlock / 2) / 3 * 4;
// When only checking, a few characters at a time into a scratch block.
constexpr size_t kChecked = 64;

}  // namespace

upload_contents::upload_contents() : digest_(EVP_MD_CTX_new()) {
  if (!digest_) throw std::bad_alloc();
}

upload_contents::outcome upload_contents::begin(mw_store_t *store) {
  store_ = store;
  decoder_ = base64_stream{};
  held_ = 0;
  size_ = 0;
  sha1_.clear();
  stretch_ = mw_text_ref_t{};
  if (store_ == nullptr) return outcome::ok;
  if (!block_) block_ = std::make_unique<uint8_t[]>(kBlock);
  // The digest restarts for each element, so an upload's hash never includes an earlier one's
  // bytes.
  if (EVP_DigestInit_ex(digest_.get(), EVP_sha1(), nullptr) != 1) throw std::bad_alloc();
  return mw_store_begin_contents(store_) == 0 ? outcome::ok : outcome::spool_failed;
}

upload_contents::outcome upload_contents::take(const char *data, size_t len) {
  uint8_t scratch[base64_stream::max_decoded(kChecked)];
  while (len > 0) {
    const size_t n = std::min(len, store_ != nullptr ? kCharacters : kChecked);
    // Flushes whenever the free room might not hold n characters' decoded bytes; held_ then starts
    // again at 0, so a decode always writes inside the block.
    if (store_ != nullptr && kBlock - held_ < base64_stream::max_decoded(n)) {
      if (const outcome flushed = flush(); flushed != outcome::ok) return flushed;
    }
    // When only checking, decoded bytes go to the stack scratch and are discarded; only size_ and
    // base64 validity count.
    uint8_t *out = store_ != nullptr ? block_.get() + held_ : scratch;
    const int64_t got = decoder_.decode(data, n, out);
    if (got < 0) return outcome::not_base64;
    size_ += static_cast<uint64_t>(got);
    if (store_ != nullptr) held_ += static_cast<size_t>(got);
    data += n;
    len -= n;
  }
  return outcome::ok;
}

upload_contents::outcome upload_contents::finish() {
  uint8_t tail[3];
  const int64_t got = decoder_.finish(tail);
  if (got < 0) return outcome::not_base64;
  size_ += static_cast<uint64_t>(got);
  if (store_ == nullptr) return outcome::ok;
  // The tail holds up to 3 bytes, so the block is flushed first when fewer than 3 are free.
  if (kBlock - held_ < sizeof tail) {
    if (const outcome flushed = flush(); flushed != outcome::ok) return flushed;
  }
  std::copy_n(tail, got, block_.get() + held_);
  held_ += static_cast<size_t>(got);
  if (const outcome flushed = flush(); flushed != outcome::ok) return flushed;
  unsigned char digest[20];
  unsigned int digest_len = 0;
  if (EVP_DigestFinal_ex(digest_.get(), digest, &digest_len) != 1 || digest_len != sizeof digest)
    throw std::bad_alloc();
  sha1_ = sha1_base36(digest);
  return mw_store_end_contents(store_, &stretch_) == 0 ? outcome::ok : outcome::spool_failed;
}

upload_contents::outcome upload_contents::flush() {
  if (held_ == 0) return outcome::ok;
  EVP_DigestUpdate(digest_.get(), block_.get(), held_);
  const int rc = mw_store_append_contents(store_, block_.get(), held_);
  // held_ is cleared even when the append fails; the failure reaches the caller as spool_failed.
  held_ = 0;
  return rc == 0 ? outcome::ok : outcome::spool_failed;
}
