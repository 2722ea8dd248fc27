#include "mw_plan/git_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "mw_plan/checkout_check.h"
#include "mw_plan/title_shard.h"
#include "platform/ascii.h"
#include "platform/platform.h"

namespace {

// Room the title leaves in the buffer with the default extension: the
// extension, its NUL, and slack. A longer extension takes more of it, so a
// name never exceeds out_size - 3 bytes.
constexpr size_t kReserve = 8;
constexpr size_t kSlack = kReserve - (sizeof kDefaultExtension - 1) - 1;

constexpr const char *kNamespaceNames[] = {
    "",     "Talk",      "User",      "User_talk",      "Project",  "Project_talk",
    "File", "File_talk", "MediaWiki", "MediaWiki_talk", "Template", "Template_talk",
    "Help", "Help_talk", "Category",  "Category_talk",
};
constexpr int32_t kNamedNamespaces =
    static_cast<int32_t>(sizeof kNamespaceNames / sizeof kNamespaceNames[0]);

bool replaced_in_file_name(unsigned char c) {
  return c == ' ' || (c >= 0x20 && windows_forbidden_byte(c));
}

bool only_dots_and_spaces(std::string_view s) {
  return s.find_first_not_of(". ") == std::string_view::npos;
}

// "", ".", ".." and the names git refuses as a path component: ".git" and
// its NTFS aliases ("git~1", either followed by dots or spaces), any case.
bool unsafe_component(std::string_view s) {
  if (s.empty() || s == "." || s == "..") return true;
  if (ascii::istarts_with(s, ".git") && only_dots_and_spaces(s.substr(4))) return true;
  return ascii::istarts_with(s, "git~1") && only_dots_and_spaces(s.substr(5));
}

bool namespace_directory_name(std::string_view s) {
  for (const char *name : kNamespaceNames)
    if (*name != '\0' && s == name) return true;
  constexpr std::string_view kPrefix = "Namespace_";
  if (s.substr(0, kPrefix.size()) != kPrefix) return false;
  std::string_view number = s.substr(kPrefix.size());
  if (!number.empty() && number[0] == '-') number.remove_prefix(1);
  if (number.empty()) return false;
  for (char c : number)
    if (!ascii::is_digit(c)) return false;
  return true;
}

std::string_view without_leading_underscores(std::string_view s) {
  size_t i = s.find_first_not_of('_');
  return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string_view without_trailing_underscores(std::string_view s) {
  size_t i = s.find_last_not_of('_');
  return i == std::string_view::npos ? std::string_view() : s.substr(0, i + 1);
}

bool ends_with(std::string_view s, std::string_view extension) {
  return s.size() >= extension.size() && s.substr(s.size() - extension.size()) == extension;
}

// Appends one directory component of a title. Three classes of components
// are rewritten by one '_' each:
//  1. underscores followed by an unsafe component ("", ".", "..", ".git",
//     "git~1" ...) get a '_' in front: "" -> "_", "." -> "_.", "_" -> "__";
//  2. names ending in the extension (".wiki") then underscores get a '_'
//     behind, so that no directory takes the name of a page file
//     ("A.wiki/B" beside "A");
//  3. in the root of namespace 0, a namespace directory or the work
//     directory, then underscores, gets a '_' behind, so that the article
//     "Talk/Foo" stays apart from the talk page "Foo".
// Each rewrite keeps its class and leaves every other component alone, so
// different titles keep different paths. The last component needs none of
// this: it always ends in the extension.
void append_directory(std::string &path, std::string_view part, bool in_root,
                      std::string_view extension) {
  if (unsafe_component(without_leading_underscores(part))) {
    path += '_';
    path += part;
    return;
  }
  path += part;
  std::string_view base = without_trailing_underscores(part);
  if (ends_with(base, extension) ||
      (in_root && (base == std::string_view(kWorkDirName) || namespace_directory_name(base))))
    path += '_';
}

}  // namespace

void sanitize_title_to_filename(const char *title, char *out, size_t out_size) {
  sanitize_title_to_filename(title, out, out_size, kDefaultExtension);
}

void sanitize_title_to_filename(const char *title, char *out, size_t out_size,
                                std::string_view extension) {
  const size_t reserve = std::max(kReserve, extension.size() + 1 + kSlack);
  if (title == nullptr || out == nullptr || out_size < reserve) return;
  size_t n = 0;
  for (; title[n] != '\0' && n < out_size - reserve; ++n) {
    auto c = static_cast<unsigned char>(title[n]);
    out[n] = replaced_in_file_name(c) ? '_' : title[n];
  }
  out[n] = '\0';
  if (ends_with(std::string_view(out, n), extension)) return;
  snprintf(out + n, out_size - n, "%.*s", static_cast<int>(extension.size()), extension.data());
}

std::string namespace_directory(int32_t namespace_id) {
  if (namespace_id >= 0 && namespace_id < kNamedNamespaces) return kNamespaceNames[namespace_id];
  char name[32];
  snprintf(name, sizeof name, "Namespace_%d", static_cast<int>(namespace_id));
  return name;
}

std::string page_path_start(int32_t namespace_id, const char *title, page_layout layout,
                            bool *in_root) {
  std::string path = namespace_directory(namespace_id);
  if (!path.empty()) path += kPathSep;
  *in_root = namespace_id == 0;
  if (layout == page_layout::sharded) {
    path += shard_directories(title);
    path += kPathSep;
    *in_root = false;
  }
  return path;
}

std::string page_file_path(int32_t namespace_id, const char *title, page_layout layout,
                           std::string_view extension) {
  if (title == nullptr) title = "";
  char name[kFileNameSize];
  sanitize_title_to_filename(title, name, sizeof name, extension);

  bool in_root = true;
  std::string path = page_path_start(namespace_id, title, layout, &in_root);
  std::string_view rest(name);
  for (size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
    append_directory(path, rest.substr(0, slash), in_root, extension);
    path += kPathSep;
    rest.remove_prefix(slash + 1);
    in_root = false;
  }
  path += rest;
  return path;
}

bool valid_page_extension(std::string_view extension) {
  if (extension.size() < 2 || extension.size() > kMaxExtensionSize || extension[0] != '.')
    return false;
  for (char c : extension.substr(1))
    if (!ascii::is_alnum(c) && c != '.' && c != '-' && c != '_' && c != '+' && c != '~')
      return false;
  // A page of an empty title is named by its extension alone.
  return !only_dots_and_spaces(extension) && !unsafe_component(extension);
}

const char *layout_name(page_layout layout) {
  for (const page_layout_name &known : kPageLayouts)
    if (known.layout == layout) return known.name;
  return "";
}
