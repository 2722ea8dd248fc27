/*
 * Collects the file and filerevision rows of the newer upload tables during a scan, then completes
 * the upload records those rows produced. add_file indexes file rows by id. add_version remembers
 * where in the store's uploads each version's record sits. finish must come after every row is
 * added: it resolves each version against its file row, then compacts the uploads. After the
 * compaction the remembered positions no longer match the store, so nothing may use them
 * afterwards.
 */
#include "mw_lexer/file_versions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mw_store/store.h"

void file_versions::add_file(uint32_t file_id, uint32_t name, uint32_t latest, bool deleted) {
  files_.add(file_id, {name, latest, deleted});
}

void file_versions::add_version(const mw_store_t &store, uint32_t fr_id, uint32_t file_id) {
  // Must follow the appending of this version's upload record, because the position kept is the
  // store's last one.
  versions_.push_back({static_cast<uint32_t>(store.uploads.size() - 1), fr_id, file_id});
}

void file_versions::finish(mw_store_t &store) {
  if (versions_.empty()) return;
  for (const version &v : versions_) {
    mw_upload_t &upload = store.uploads[v.position];
    const file_row *file = v.file_id != 0 ? files_.find(v.file_id) : nullptr;
    if (file == nullptr) {
      upload.kind = upload.archive == 0 ? upload_kind::current : upload_kind::old;
      continue;
    }
    upload.name = file->name;
    // deleted is tested first, so even a deleted file's latest version counts as deleted.
    upload.kind = file->deleted             ? upload_kind::deleted
                  : v.fr_id == file->latest ? upload_kind::current
                                            : upload_kind::old;
  }
  drop_versions_held_twice(store);
}

void file_versions::drop_versions_held_twice(mw_store_t &store) const {
  std::vector<bool> from_file_tables(store.uploads.size());
  for (const version &v : versions_) from_file_tables[v.position] = true;
  // The older tables' versions by name and time.
  using key = std::pair<std::string_view, std::string>;
  // Keys of the uploads from the older tables only, sorted so that binary_search can test each
  // filerevision version against them.
  std::vector<key> older;
  const auto key_of = [&store](const mw_upload_t &u) {
    return key{mw_store_upload_name(&store, u), mw_store_upload_timestamp(&store, u).text};
  };
  for (size_t i = 0; i < store.uploads.size(); ++i)
    if (!from_file_tables[i]) older.push_back(key_of(store.uploads[i]));
  if (older.empty()) return;
  std::sort(older.begin(), older.end());
  size_t kept = 0;
  // Compacts in place and keeps the order of the surviving uploads; kept never passes i.
  for (size_t i = 0; i < store.uploads.size(); ++i) {
    const mw_upload_t upload = store.uploads[i];
    if (from_file_tables[i] && std::binary_search(older.begin(), older.end(), key_of(upload)))
      continue;
    store.uploads[kept++] = upload;
  }
  while (store.uploads.size() > kept) store.uploads.pop_back();
}
