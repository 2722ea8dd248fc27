#include "mw_files/upload_paths.h"

#include "mw_store/hashed_folders.h"
#include "mw_store/store.h"

bool safe_entry_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string hashed_folders(std::string_view name) {
  const std::string folders = md5_folders(name);
  return folders.empty() ? "" : folders + "/";
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The extension as MediaWiki files a deleted version under it.
std::string normal_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string ext;
  for (char c : name.substr(dot + 1)) {
    c = lower(c);
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "";
    ext += c;
  }
  static constexpr std::string_view kSquished[][2] = {
      {"htm", "html"}, {"jpeg", "jpg"}, {"mpeg", "mpg"}, {"tiff", "tif"}, {"ogv", "ogg"}};
  for (const auto &pair : kSquished)
    if (ext == pair[0]) return std::string(pair[1]);
  return ext;
}

// "deleted/k/e/y/KEY": three levels of folders by the key's first
// characters; "deleted/KEY" in a flat folder.
std::string deleted_place(std::string_view key, bool hashed) {
  std::string place = "deleted/";
  if (hashed && key.size() >= 3) place += std::string{key[0], '/', key[1], '/', key[2], '/'};
  place += key;
  return place;
}

}  // namespace

std::string deleted_storage_key(std::string_view sha1, std::string_view name) {
  if (sha1.empty()) return "";
  std::string key;
  for (char c : sha1) key += lower(c);
  const std::string ext = normal_extension(name);
  if (!ext.empty()) key += "." + ext;
  return key;
}

std::vector<std::string> upload_places(const mw_store_t &store, const mw_upload_t &upload,
                                       bool hashed) {
  const std::string_view name = mw_store_upload_name(&store, upload);
  const std::string_view archive = mw_store_upload_archive(&store, upload);
  const std::string_view sha1 = mw_store_upload_sha1(&store, upload);
  std::vector<std::string> places;
  if (!safe_entry_name(name)) return places;

  switch (upload.kind) {
    case upload_kind::current:
    case upload_kind::old: {
      const bool old = upload.kind == upload_kind::old;
      if (old && !safe_entry_name(archive)) return places;
      const std::string prefix = old ? "archive/" : "";
      const std::string_view entry = old ? archive : name;
      const std::string folders = hashed_folders(name);
      const std::string in_hashed = prefix + folders + std::string(entry);
      const std::string in_flat = prefix + std::string(entry);
      places.push_back(hashed ? in_hashed : in_flat);
      places.push_back(hashed ? in_flat : in_hashed);
      break;
    }
    case upload_kind::deleted: break;
  }

  // A deleted file's versions, and an older version whose bytes revision
  // deletion hid, are in the deleted zone under their content's key. The
  // row's storage key comes first; the one its SHA-1 gives is where
  // MediaWiki would have put it had the row lost its key.
  const bool hidden_bytes = upload.kind == upload_kind::old && (upload.deleted & kDeletedText) != 0;
  if (upload.kind == upload_kind::deleted || hidden_bytes) {
    std::vector<std::string> keys;
    if (upload.kind == upload_kind::deleted && !archive.empty()) {
      if (!safe_entry_name(archive)) return {};
      keys.emplace_back(archive);
    }
    const std::string derived = deleted_storage_key(sha1, name);
    if (!derived.empty() && safe_entry_name(derived) && (keys.empty() || keys[0] != derived))
      keys.push_back(derived);
    for (const std::string &key : keys) {
      places.push_back(deleted_place(key, hashed));
      places.push_back(deleted_place(key, !hashed));
    }
  }
  return places;
}
