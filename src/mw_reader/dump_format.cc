/*
 * Classifies a dump's head as an XML export or SQL by skipping a UTF-8 byte-order mark, white
 * space and an optional XML declaration, then looking for the <mediawiki root tag followed by the
 * end of a name.
 */
#include "mw_reader/dump_format.h"

#include <cstring>
#include <string_view>

namespace {

bool is_xml_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t skip_space(const uint8_t *p, size_t at, size_t n) {
  while (at < n && is_xml_space(p[at])) ++at;
  return at;
}

bool starts_with(const uint8_t *p, size_t at, size_t n, std::string_view word) {
  // at never exceeds n at any call, so n - at cannot underflow.
  return n - at >= word.size() && memcmp(p + at, word.data(), word.size()) == 0;
}

}  // namespace

dump_format detect_dump_format(const uint8_t *head, size_t n) {
  if (n > kFormatHeadBytes) n = kFormatHeadBytes;
  size_t at = starts_with(head, 0, n, "\xEF\xBB\xBF") ? 3 : 0;
  at = skip_space(head, at, n);
  if (starts_with(head, at, n, "<?xml") && at + 5 < n && is_xml_space(head[at + 5])) {
    const void *close = memmem(head + at, n - at, "?>", 2);
    // A declaration not closed within the head is not taken as the start of an export.
    if (close == nullptr) return dump_format::sql;
    at = skip_space(head, static_cast<const uint8_t *>(close) - head + 2, n);
  }
  constexpr std::string_view kRoot = "<mediawiki";
  if (!starts_with(head, at, n, kRoot)) return dump_format::sql;
  at += kRoot.size();
  // "<mediawikix" would be another element's name, so it stays SQL.
  if (at < n && (is_xml_space(head[at]) || head[at] == '>' || head[at] == '/'))
    return dump_format::xml_export;
  return dump_format::sql;
}
