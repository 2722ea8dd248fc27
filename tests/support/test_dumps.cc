/*
 * Builds mysqldump-style SQL text for the page, revision and text tables from row structs.
 * sql_dump joins a fixed header and the table definitions, then each table's rows, then a closing
 * trailer line. append_inserts groups the rows into multi-row INSERT statements, and a per-table
 * function formats each row. generated_dump fills the row vectors with deterministic made-up
 * content before calling sql_dump, and trailer_offset locates the trailer in the result.
 */
#include "support/test_dumps.h"

#include <cstdio>
#include <string>

namespace test_dumps {
namespace {

constexpr char kHeader[] =
    "-- MySQL dump 10.13  Distrib 8.0.36, for Linux (x86_64)\n"
    "--\n-- Host: localhost    Database: wikidb\n"
    "-- ------------------------------------------------------\n"
    "-- Server version\t8.0.36\n\n"
    "/*!40101 SET NAMES utf8mb4 */;\n\n";

constexpr char kTables[] =
    "CREATE TABLE `page` (\n"
    "  `page_id` int unsigned NOT NULL AUTO_INCREMENT,\n"
    "  `page_namespace` int NOT NULL,\n"
    "  `page_title` varbinary(255) NOT NULL,\n"
    "  `page_latest` int unsigned NOT NULL,\n"
    "  PRIMARY KEY (`page_id`)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=binary;\n"
    "CREATE TABLE `revision` (\n"
    "  `rev_id` int unsigned NOT NULL AUTO_INCREMENT,\n"
    "  `rev_page` int unsigned NOT NULL,\n"
    "  `rev_text_id` int unsigned NOT NULL,\n"
    "  `rev_comment` varbinary(767) NOT NULL,\n"
    "  `rev_user_text` varbinary(255) NOT NULL,\n"
    "  `rev_timestamp` binary(14) NOT NULL,\n"
    "  PRIMARY KEY (`rev_id`)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=binary;\n"
    "CREATE TABLE `text` (\n"
    "  `old_id` int unsigned NOT NULL AUTO_INCREMENT,\n"
    "  `old_text` mediumblob NOT NULL,\n"
    "  `old_flags` tinyblob NOT NULL,\n"
    "  PRIMARY KEY (`old_id`)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=binary;\n";

constexpr char kTrailer[] = "\n-- Dump completed on 2024-03-01 12:00:00\n";
constexpr size_t kRowsPerInsert = 100;

void append_page(std::string &out, const page_row &p) {
  // page_latest is written as 0 for every page.
  out += "(" + std::to_string(p.id) + "," + std::to_string(p.namespace_id) + "," +
         sql_quote(p.title) + ",0)";
}

void append_revision(std::string &out, const revision_row &r) {
  // The revision id is written a second time as rev_text_id, matching the old_id that append_text
  // gives the same revision.
  out += "(" + std::to_string(r.id) + "," + std::to_string(r.page) + "," + std::to_string(r.id) +
         "," + sql_quote(r.comment) + "," + sql_quote(r.user) + "," + sql_quote(r.timestamp) + ")";
}

void append_text(std::string &out, const revision_row &r) {
  // old_flags is the literal 'utf-8' in every row.
  out += "(" + std::to_string(r.id) + "," + sql_quote(r.text) + ",'utf-8')";
}

template <typename Row>
void append_inserts(std::string &out, const char *table, const std::vector<Row> &rows,
                    void (*append)(std::string &, const Row &)) {
  for (size_t i = 0; i < rows.size(); ++i) {
    // A new INSERT begins at rows 0, 100, 200 and so on; every other row continues the previous
    // statement after a comma.
    out += i % kRowsPerInsert == 0 ? std::string("INSERT INTO `") + table + "` VALUES " : ",";
    append(out, rows[i]);
    // A statement closes after every hundredth row and after the last row, so 250 rows give
    // statements of 100, 100 and 50, and an empty vector writes nothing.
    if (i % kRowsPerInsert == kRowsPerInsert - 1 || i + 1 == rows.size()) out += ";\n";
  }
}

}  // namespace

std::string sql_quote(std::string_view bytes) {
  std::string out = "'";
  for (char c : bytes) {
    switch (c) {
      // Only these seven bytes are escaped; every other byte, including bytes that are not UTF-8,
      // is copied unchanged.
      case '\0': out += "\\0"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\x1a': out += "\\Z"; break;
      case '\'': out += "\\'"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "'";
}

std::string sql_dump(const std::vector<page_row> &pages,
                     const std::vector<revision_row> &revisions) {
  std::string out = std::string(kHeader) + kTables;
  append_inserts(out, "page", pages, append_page);
  append_inserts(out, "revision", revisions, append_revision);
  // The text table takes one row per revision, so it is built from the same vector as the revision
  // table.
  append_inserts(out, "text", revisions, append_text);
  return out + kTrailer;
}

std::string generated_dump(uint32_t pages, uint32_t revisions_per_page, size_t text_bytes) {
  std::vector<page_row> page_rows;
  std::vector<revision_row> revision_rows;
  for (uint32_t p = 1; p <= pages; ++p) {
    // Over pages 1, 2 and 3 the namespaces run 1, 2 and 0.
    page_rows.push_back({p, static_cast<int32_t>(p % 3), "Page_" + std::to_string(p)});
    for (uint32_t r = 0; r < revisions_per_page; ++r) {
      // Ids run on across pages: with 3 revisions per page, page 2 holds ids 4, 5 and 6.
      const uint32_t id = (p - 1) * revisions_per_page + r + 1;
      std::string text =
          "Revision " + std::to_string(id) + " of 'page' " + std::to_string(p) + "\n";
      while (text.size() < text_bytes) text += "Lorem ipsum \"dolor\" sit amet.\n";
      // Filler is added until the text is long enough, then the text is cut to exactly text_bytes,
      // which can split a line; a text_bytes shorter than the first line cuts that line too.
      text.resize(text_bytes);
      char timestamp[15];
      // Each field is reduced modulo its range, so the 14 digits stay a valid stamp: id 13 gives
      // month 2, day 14, hour 13 and minute 13, which is 20240214131300; the buffer holds the 14
      // digits plus NUL.
      snprintf(timestamp, sizeof timestamp, "2024%02u%02u%02u%02u00", 1 + id % 12, 1 + id % 28,
               id % 24, id % 60);
      revision_rows.push_back({id, p, timestamp, "User " + std::to_string(id % 17),
                               "edit " + std::to_string(id), text});
    }
  }
  return sql_dump(page_rows, revision_rows);
}

// rfind takes the last such line and + 1 skips its leading line feed; on text without the line,
// npos + 1 wraps to 0.
size_t trailer_offset(const std::string &dump) { return dump.rfind("\n-- Dump completed") + 1; }

}  // namespace test_dumps
