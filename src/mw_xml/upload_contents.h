// The contents of one upload element as they stream in: base64 decoded,
// the bytes counted and hashed (SHA-1) and, when importing, written to the
// store's spool in blocks. Only a block of bytes is ever held.
#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mw_store/store.h"
#include "mw_xml/base64_stream.h"

class upload_contents {
 public:
  enum class outcome : uint8_t { ok, not_base64, spool_failed };

  upload_contents();

  // Starts a new element's contents; store null: the characters are only
  // checked, nothing is kept.
  outcome begin(mw_store_t *store);
  outcome take(const char *data, size_t len);
  // The end of the element: on ok, stretch() says where the bytes went.
  outcome finish();

  uint64_t size() const { return size_; }
  // The bytes' SHA-1 in base 36; "" when nothing was kept.
  const std::string &sha1() const { return sha1_; }
  const mw_text_ref_t &stretch() const { return stretch_; }

 private:
  struct digest_free {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
  };

  outcome flush();

  mw_store_t *store_ = nullptr;
  base64_stream decoder_;
  std::unique_ptr<EVP_MD_CTX, digest_free> digest_;
  std::unique_ptr<uint8_t[]> block_;
  size_t held_ = 0;
  uint64_t size_ = 0;
  std::string sha1_;
  mw_text_ref_t stretch_{};
};
