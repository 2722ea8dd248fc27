/*
 * Hashes only the part of a title before its first '/' into MD5 folder names.
 */
#include "mw_plan/title_shard.h"

#include "mw_store/hashed_folders.h"

bool title_hash_available() { return md5_available(); }

std::string shard_directories(std::string_view title) {
  const size_t slash = title.find('/');
  return md5_folders(slash == std::string_view::npos ? title : title.substr(0, slash));
}
