/*
 * Derives an upload's path from its File page's path by dropping the page extension, then marks it
 * with "~file" until it clashes with no page path, page directory or already placed upload.
 * paths_and_directories builds the taken set that place_upload checks against.
 */
#include "mw_plan/upload_paths.h"

#include <cstring>

namespace {

constexpr char kUploadMark[] = "~file";

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "File/Logo.png" -> "File/Logo~file.png"; a name without a '.' past its
// first byte takes the mark at its end.
std::string with_upload_mark(const std::string &path) {
  // name_at is where the last path component begins, so a dot inside a directory name is never
  // taken for an extension.
  const size_t name_at = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const size_t dot = path.rfind('.');
  // dot > name_at keeps a leading dot from counting as an extension: ".htaccess" becomes
  // ".htaccess~file".
  const size_t at = dot != std::string::npos && dot > name_at ? dot : path.size();
  return path.substr(0, at) + kUploadMark + path.substr(at);
}

}  // namespace

std::string upload_file_path(const char *name, page_layout layout, name_rule names,
                             std::string_view extension) {
  if (name == nullptr) name = "";
  if (names == name_rule::portable) {
    std::string path = portable_page_path(6, name, layout, extension);
    path.resize(path.size() - extension.size());
    return path;
  }
  std::string path = page_file_path(6, name, layout, extension);
  // The page's file name gets no second extension.
  if (ends_with(name, extension)) return path;
  path.resize(path.size() - extension.size());
  return path;
}

std::string place_upload(std::string path, const std::unordered_set<std::string> &taken,
                         std::unordered_set<std::string> *names) {
  while (taken.count(path) != 0 || names->count(path) != 0) path = with_upload_mark(path);
  names->insert(path);
  return path;
}

std::unordered_set<std::string> paths_and_directories(
    const std::unordered_set<std::string> &paths) {
  std::unordered_set<std::string> all;
  for (const std::string &path : paths) {
    all.insert(path);
    // Each '/' yields one prefix: "A/B/c" adds "A" and "A/B".
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
      all.insert(path.substr(0, at));
  }
  return all;
}
