// Upload records: one per version of an uploaded file the dump describes,
// whether it is the file's current version, one it superseded, or one of a
// file deleted since. The bytes are not in a database dump; a record holds
// what is needed to find them in the wiki's upload folder and to check
// them, and what a commit of them would say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mw_store/packed_time.h"

// Where MediaWiki keeps the version: its image, oldimage or filearchive
// row (or an export's <upload> of the current or an older version).
enum class upload_kind : uint8_t { current, old, deleted };

// Kept as small as a revision's record, and with the same means: texts in
// the store's arena, the uploader in its pool of names.
struct mw_upload_t {
  uint32_t name;     // reference into the arena: the title without "File:"
  uint32_t archive;  // reference: oi_archive_name, or fa_storage_key; 0: none
  uint32_t sha1;     // reference: base 36 as the table has it; 0: unknown
  uint32_t user;     // number in the store's pool of names; never empty
  uint32_t comment;  // reference into the arena; 0: empty
  // The size in bytes, in 48 bits (256 TB, far past any upload limit) so
  // that the deletion time fits beside it in 40 bytes of 4-byte alignment.
  uint32_t size_low;
  uint16_t size_high;
  packed_time time;
  // When a deleted version's file was deleted (fa_deleted_timestamp): the
  // end of that file's history. Empty for the other kinds.
  packed_time deleted_time;
  upload_kind kind;
  // What revision deletion hid (oi_deleted, fa_deleted): the bits of
  // mw_revision_t::deleted, kDeletedText standing for the file's bytes.
  uint8_t deleted;

  uint64_t size() const { return uint64_t{size_high} << 32 | size_low; }
};
static_assert(sizeof(mw_upload_t) == 40);
inline constexpr uint64_t kLargestUploadSize = (uint64_t{1} << 48) - 1;

// What an upload row or element gives; null texts count as "".
struct upload_fields {
  const char *name = nullptr;
  const char *archive = nullptr;
  const char *sha1 = nullptr;
  const char *timestamp = nullptr;
  const char *deleted_timestamp = nullptr;  // deleted versions only
  const char *user = nullptr;               // null or "": "MediaWiki User", as for revisions
  const char *comment = nullptr;
  uint64_t size = 0;  // past kLargestUploadSize: that size
  upload_kind kind = upload_kind::current;
  uint8_t deleted = 0;
};

// How many versions of each kind the store holds, and their bytes.
struct upload_tally {
  uint64_t current = 0;
  uint64_t old = 0;
  uint64_t deleted = 0;
  uint64_t bytes = 0;  // the sum of the versions' sizes

  uint64_t versions() const { return current + old + deleted; }
};

// Where the bytes of one upload version are read from: a file of the
// wiki's upload folder, or the stretch of the store's spool an export's
// contents were decoded into.
struct upload_bytes {
  std::string path;  // empty: the version's bytes are not at hand
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Why an export's contents of a version are not its bytes: they are not as
// long as its <size> says, or their SHA-1 is not its <sha1base36>.
enum class upload_fault : uint8_t { none, size_differs, sha1_differs };

// A version whose bytes cannot be taken: none where they should be (a
// folder's file missing), or bytes that are not the version's (a file or an
// export's contents of another size or SHA-1 than the table's).
struct upload_problem {
  enum class kind { missing, different };
  size_t position = 0;  // in store.uploads
  kind what = kind::missing;
  std::string shown;  // "Name.ext (version of 20230303100000)"
  std::string why;    // where it was looked for, and what was wrong there
};

// The SHA-1 digest as MediaWiki writes it (img_sha1, <sha1base36>): base
// 36, lower case, 31 digits with leading zeros.
std::string sha1_base36(const unsigned char (&digest)[20]);
