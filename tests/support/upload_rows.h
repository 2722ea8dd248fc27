// An upload version's fields as the tests give them, for
// mw_store_add_upload.
#pragma once

#include <cstdint>

#include "mw_store/uploads.h"

inline upload_fields upload_row(const char *name, const char *timestamp, const char *user,
                                const char *comment, upload_kind kind, uint8_t deleted = 0,
                                uint64_t size = 0) {
  upload_fields f;
  f.name = name;
  f.timestamp = timestamp;
  f.user = user;
  f.comment = comment;
  f.kind = kind;
  f.deleted = deleted;
  f.size = size;
  return f;
}
