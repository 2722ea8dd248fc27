// Upload records, kept as compactly as revisions.
#include <string_view>

#include "mw_store/store.h"

namespace {

// Null texts become "", so each text field still gets an arena reference and never a null.
const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

}  // namespace

int mw_store_add_upload(mw_store_t *store, const upload_fields &fields) {
  if (store == nullptr) return -1;
  mw_upload_t upload{};
  upload.name = store->strings.keep(or_empty(fields.name));
  upload.archive = store->strings.keep(or_empty(fields.archive));
  upload.sha1 = store->strings.keep(or_empty(fields.sha1));
  const char *user = or_empty(fields.user);
  // A missing or empty user is recorded as kDefaultUser, which keeps the record's user from being
  // empty.
  upload.user = store->names.intern_number(user[0] != '\0' ? user : kDefaultUser);
  upload.comment = store->strings.keep(or_empty(fields.comment));
  // Sizes past kLargestUploadSize are clamped so they fit the 48 bits split below; a size of
  // 5000000000, for example, keeps size_low 705032704 and size_high 1.
  const uint64_t size = fields.size < kLargestUploadSize ? fields.size : kLargestUploadSize;
  upload.size_low = static_cast<uint32_t>(size);
  upload.size_high = static_cast<uint16_t>(size >> 32);
  upload.time = pack_time(store->strings, or_empty(fields.timestamp));
  // Without a non-empty deletion timestamp, deleted_time stays as upload{} left it, which
  // mw_store_upload_deleted_timestamp tests through its bits.
  if (fields.deleted_timestamp != nullptr && fields.deleted_timestamp[0] != '\0')
    upload.deleted_time = pack_time(store->strings, fields.deleted_timestamp);
  upload.kind = fields.kind;
  upload.deleted = fields.deleted;
  store->uploads.push_back(upload);
  return 0;
}

// Each accessor returns "" for a null store instead of reading the arena or the pool of names.
const char *mw_store_upload_name(const mw_store_t *store, const mw_upload_t &upload) {
  return store != nullptr ? store->strings.at(upload.name) : "";
}

const char *mw_store_upload_archive(const mw_store_t *store, const mw_upload_t &upload) {
  return store != nullptr ? store->strings.at(upload.archive) : "";
}

const char *mw_store_upload_sha1(const mw_store_t *store, const mw_upload_t &upload) {
  return store != nullptr ? store->strings.at(upload.sha1) : "";
}

const char *mw_store_upload_user(const mw_store_t *store, const mw_upload_t &upload) {
  return store != nullptr ? store->names.text(upload.user) : "";
}

const char *mw_store_upload_comment(const mw_store_t *store, const mw_upload_t &upload) {
  return store != nullptr ? store->strings.at(upload.comment) : "";
}

timestamp_text mw_store_upload_timestamp(const mw_store_t *store, const mw_upload_t &upload) {
  return store != nullptr ? unpack_time(store->strings, upload.time) : timestamp_text{};
}

timestamp_text mw_store_upload_deleted_timestamp(const mw_store_t *store,
                                                 const mw_upload_t &upload) {
  // Zero bits mean no deletion time was packed, so an empty timestamp_text is returned instead of
  // unpacking them.
  if (store == nullptr || upload.deleted_time.bits() == 0) return timestamp_text{};
  return unpack_time(store->strings, upload.deleted_time);
}

upload_tally mw_store_upload_tally(const mw_store_t &store) {
  upload_tally tally;
  for (size_t i = 0; i < store.uploads.size(); ++i) {
    const mw_upload_t &upload = store.uploads[i];
    // The switch names all three kinds, so each version adds one to exactly one count.
    switch (upload.kind) {
      case upload_kind::current: ++tally.current; break;
      case upload_kind::old: ++tally.old; break;
      case upload_kind::deleted: ++tally.deleted; break;
    }
    // Bytes are summed over every version, whatever its kind, using the size rebuilt from its two
    // parts.
    tally.bytes += upload.size();
  }
  return tally;
}

std::string mw_store_upload_shown(const mw_store_t &store, const mw_upload_t &upload) {
  // The result reads like "Name.ext (version of 20230303100000)", with "deleted version of" for
  // the deleted kind; upload_problem uses it as its shown text.
  const char *what =
      upload.kind == upload_kind::deleted ? " (deleted version of " : " (version of ";
  return std::string(mw_store_upload_name(&store, upload)) + what +
         mw_store_upload_timestamp(&store, upload).text + ")";
}
