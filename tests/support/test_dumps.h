// Dumps written by the reliability and size tests: a mysqldump file of the
// pre-1.31 layout (page, revision, text) whose every field may hold any
// bytes, and a large one generated row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_dumps {

// bytes as a mysqldump string literal, quotes included: NUL, newline,
// carriage return, Ctrl-Z, quotes and backslash escaped as mysqldump does.
std::string sql_quote(std::string_view bytes);

struct page_row {
  uint32_t id;
  int32_t namespace_id;
  std::string title;
};

// The revision's text is filed under the revision's id.
struct revision_row {
  uint32_t id;
  uint32_t page;
  std::string timestamp;
  std::string user;
  std::string comment;
  std::string text;
};

// A whole dump: the mysqldump header, the three tables, the "Dump
// completed" line.
std::string sql_dump(const std::vector<page_row> &pages,
                     const std::vector<revision_row> &revisions);

// A dump of `pages` pages with `revisions_per_page` revisions each, whose
// texts are text_bytes long, rows written 100 to an INSERT as mysqldump
// writes them.
std::string generated_dump(uint32_t pages, uint32_t revisions_per_page, size_t text_bytes);

// Where the "Dump completed" line starts: a cut before it is cut short.
size_t trailer_offset(const std::string &dump);

}  // namespace test_dumps
