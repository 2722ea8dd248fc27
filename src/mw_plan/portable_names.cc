/*
 * Writes a page title as a portable path and reads it back. portable_page_path starts from
 * page_path_start and hands each '/'-separated part to append_part. append_part escapes bytes to
 * %XX, uses cut_before to split a long part into pieces that end in '%', and lets placed_piece
 * escape a first or last byte according to where the piece stands. with_portable_mark inserts
 * "~ID" where decoded_name strips it again, so title_of_portable_path recovers the title whatever
 * marks a path carries.
 */
#include "mw_plan/portable_names.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "mw_plan/checkout_check.h"
#include "platform/ascii.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kEmptyPart[] = "~";

bool always_escaped(unsigned char c) {
  return c == ' ' || c == '%' || c == '~' || windows_forbidden_byte(c);
}

void append_escaped(std::string *out, unsigned char c) {
  *out += '%';
  *out += kHex[c >> 4];
  *out += kHex[c & 0xF];
}

// Equal sizes plus a case-insensitive prefix match amount to case-insensitive equality of the
// whole strings.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii::istarts_with(a, b);
}

// True for the directory name of any namespace from 1 to 15, or for "Namespace_" followed by
// digits with an optional leading '-', such as "Namespace_-2". A sign with no digits after it
// fails.
bool namespace_like(std::string_view name) {
  for (int32_t ns = 1; ns < 16; ++ns)
    if (iequals(name, namespace_directory(ns))) return true;
  if (!ascii::istarts_with(name, "Namespace_")) return false;
  std::string_view number = name.substr(10);
  if (!number.empty() && number[0] == '-') number.remove_prefix(1);
  if (number.empty()) return false;
  for (char c : number)
    if (!ascii::is_digit(c)) return false;
  return true;
}

bool iends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && iequals(s.substr(s.size() - suffix.size()), suffix);
}

// Where a written part may be cut: not inside a %XX, not inside a UTF-8
// sequence. The cut is at most limit.
size_t cut_before(std::string_view written, size_t limit) {
  // Callers pass a written part longer than limit, so written[limit] exists. The piece keeps bytes
  // [0, cut).
  size_t cut = limit;
  // Back over UTF-8 continuation bytes to the start of their sequence.
  while (cut > 0 && (static_cast<unsigned char>(written[cut]) & 0xC0) == 0x80) --cut;
  // Every '%' in written starts an escape, because always_escaped covers '%' itself. An escape
  // that straddles the cut is kept whole in the next piece: with limit 200, a '%' at 199 cuts at
  // 199 and a '%' at 198 cuts at 198.
  if (cut >= 1 && written[cut - 1] == '%') return cut - 1;
  if (cut >= 2 && written[cut - 2] == '%') return cut - 2;
  // If continuation bytes run all the way back to 0, no sequence start exists to cut at, so the
  // cut falls at limit anyway.
  return cut == 0 ? limit : cut;
}

// A piece of a written part with the escapes that depend on where it
// stands: its first byte when it is a device name or (a directory, in the
// root) a namespace's, its leading and trailing dots and a trailing
// extension (a directory).
std::string placed_piece(std::string piece, bool directory, bool in_root,
                         std::string_view extension) {
  if (piece.empty()) return piece;
  auto escape_at = [&piece](size_t at) {
    std::string escaped;
    append_escaped(&escaped, static_cast<unsigned char>(piece[at]));
    piece.replace(at, 1, escaped);
  };
  // A file piece is checked with its extension appended, because a device name stays one before a
  // '.': "CON" with ".txt" must have its 'C' escaped.
  if (directory
          ? piece[0] == '.' || (in_root && namespace_like(piece)) || windows_device_name(piece)
          : windows_device_name(piece + std::string(extension)))
    escape_at(0);
  // A directory that ends in the page extension has its last byte escaped, so "Foo.wiki" with
  // ".wiki" becomes "Foo.wik%69". escape_at works on the already-replaced string, so both rules
  // can apply to one piece.
  if (directory && (piece.back() == '.' || iends_with(piece, extension)))
    escape_at(piece.size() - 1);
  return piece;
}

// Appends one part of a title ("" included), '/' between its pieces.
void append_part(std::string *path, std::string_view part, bool last, bool in_root,
                 std::string_view extension) {
  // An empty last part adds nothing, because the extension follows it. An empty middle part
  // becomes "~", which decoded_name turns back into "".
  if (part.empty()) {
    *path += last ? "" : kEmptyPart;
    return;
  }
  std::string written;
  written.reserve(part.size());
  // Bytes that are no UTF-8 are escaped too: macOS takes only UTF-8 names.
  for (size_t i = 0; i < part.size();) {
    // A size of 0 sends the byte down the escaped path, one byte at a time.
    const size_t size = utf8_sequence_size(part.substr(i));
    const auto b = static_cast<unsigned char>(part[i]);
    if (size == 0 || always_escaped(b)) {
      append_escaped(&written, b);
      ++i;
    } else {
      written.append(part.substr(i, size));
      i += size;
    }
  }
  std::string_view rest(written);
  bool first = true;
  // Each piece cut here becomes a directory ending in '%', and only the first piece can sit in the
  // root. A 450-byte written part with no escape or UTF-8 sequence across a cut gives pieces of
  // 200, 200 and 50 bytes.
  while (rest.size() > kPortablePieceBytes) {
    const size_t cut = cut_before(rest, kPortablePieceBytes);
    *path += placed_piece(std::string(rest.substr(0, cut)), true, in_root && first, extension);
    *path += '%';
    *path += kPathSep;
    rest.remove_prefix(cut);
    first = false;
  }
  *path += placed_piece(std::string(rest), !last, in_root && first, extension);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A written name without its "~ID" mark, decoded; false on a bad escape.
bool decoded_name(std::string_view name, std::string *out) {
  // Strips trailing "~digits" marks repeatedly, so "A~12~7" becomes "A". A written '~' is
  // otherwise always "%7E", so a bare '~' is either a mark or the empty part "~".
  for (size_t tilde; (tilde = name.rfind('~')) != std::string_view::npos &&
                     tilde + 1 < name.size() &&
                     name.find_first_not_of("0123456789", tilde + 1) == std::string_view::npos;)
    name = name.substr(0, tilde);
  if (name == kEmptyPart) return true;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      *out += name[i];
      continue;
    }
    // The two hex digits after the '%' need indices i + 1 and i + 2 to exist.
    if (i + 2 >= name.size()) return false;
    const int high = hex_value(name[i + 1]), low = hex_value(name[i + 2]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

}  // namespace

const char *name_rule_text(name_rule rule) {
  for (const name_rule_name &known : kNameRules)
    if (known.rule == rule) return known.name;
  // A rule value missing from kNameRules gives "".
  return "";
}

std::string portable_page_path(int32_t namespace_id, const char *title, page_layout layout,
                               std::string_view extension) {
  if (title == nullptr) title = "";
  bool in_root = true;
  // page_path_start reports through in_root whether the title's first part sits in the root.
  // Namespace-like directory names are escaped only there.
  std::string path = page_path_start(namespace_id, title, layout, &in_root);
  std::string_view rest(title);
  for (size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
    append_part(&path, rest.substr(0, slash), false, in_root, extension);
    path += kPathSep;
    rest.remove_prefix(slash + 1);
    in_root = false;
  }
  append_part(&path, rest, true, in_root, extension);
  path += extension;
  return path;
}

std::string with_portable_mark(std::string_view name, uint32_t page_id, bool is_file,
                               std::string_view extension) {
  size_t at = name.size();
  // A page file's mark goes before the extension, and a split part's mark goes before its trailing
  // '%', so the continuation check still finds '%' last. For example, "Foo.wiki" with id 12
  // becomes "Foo~12.wiki".
  if (is_file)
    at -= extension.size();
  else if (!name.empty() && name.back() == '%')
    at -= 1;
  std::string marked(name.substr(0, at));
  marked += '~';
  marked += std::to_string(page_id);
  marked += name.substr(at);
  return marked;
}

bool title_of_portable_path(std::string_view path, page_layout layout, std::string_view extension,
                            int32_t *namespace_id, std::string *title) {
  if (path.size() < extension.size() || path.substr(path.size() - extension.size()) != extension)
    return false;
  path.remove_suffix(extension.size());
  std::vector<std::string_view> names;
  for (size_t slash; (slash = path.find('/')) != std::string_view::npos;) {
    names.push_back(path.substr(0, slash));
    path.remove_prefix(slash + 1);
  }
  names.push_back(path);
  size_t first = 0;
  *namespace_id = 0;
  if (names.size() > 1) {
    for (int32_t ns = 1; ns < 16; ++ns)
      if (names[0] == namespace_directory(ns)) *namespace_id = ns;
    int32_t number = 0;
    // A name written "Namespace_N", or a bare number, counts only when namespace_directory of that
    // number spells exactly this name.
    const std::string_view digits = names[0].substr(names[0].starts_with("Namespace_") ? 10 : 0);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // In the main namespace's root, what looks like a namespace's directory
    // is escaped, so an exact match is one.
    if (*namespace_id == 0 && error == std::errc() && end == digits.data() + digits.size() &&
        number != 0 && namespace_directory(number) == names[0])
      *namespace_id = number;
    if (*namespace_id != 0) first = 1;
  }
  // Sharded paths carry a one-byte and then a two-byte shard directory after any namespace
  // directory, and these are skipped here. At least one title name must follow them.
  if (layout == page_layout::sharded) {
    if (names.size() < first + 3 || names[first].size() != 1 || names[first + 1].size() != 2)
      return false;
    first += 2;
  }
  title->clear();
  for (size_t i = first; i < names.size(); ++i) {
    std::string_view name = names[i];
    // A name ending in '%' joins the next name without a '/'. The size check keeps a lone "%" from
    // counting, and the last name never continues.
    const bool continued = i + 1 < names.size() && name.size() > 1 && name.back() == '%';
    if (continued) name.remove_suffix(1);
    if (!decoded_name(name, title)) return false;
    if (i + 1 < names.size() && !continued) *title += '/';
  }
  return true;
}
