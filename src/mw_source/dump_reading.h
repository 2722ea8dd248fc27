// What a reader's pass over a dump leaves beside the store: the name its
// messages give the dump, how the dump ended, and what stopped the reading.
// The SQL reader and the XML reader each keep one while they read; the
// callers word its ending (mw_dump_cut_message, mw_dump_ending_warnings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.h"

struct dump_reading {
  // The dump as its path was given (or the name standing for standard
  // input): messages name it.
  std::string path;

  // How the dump ended. A file that ends inside a statement (or a comment),
  // or an XML export that ends inside its root element, was cut short: its
  // later rows are missing.
  enum class ending { clean, in_insert, in_statement, in_comment, in_element };
  ending end = ending::clean;
  uint64_t end_offset = 0;  // bytes of the dump (decompressed) read in all
  // The INSERT's table when end is in_insert; the innermost element open
  // ("text") when end is in_element.
  std::string end_table;
  // A mysqldump header line was read, which promises a "Dump completed"
  // line at the end.
  bool mysqldump_header = false;
  // The dump is an XML export, whose closing root element is its
  // completion: it has no "Dump completed" line to lack.
  bool xml_export = false;
  // An export's siteinfo base (its main page's address): beside the
  // database name, what tells one wiki from another.
  std::string site_base;

  // The databases an SQL dump's statements name (USE, CREATE DATABASE),
  // each once, in the order they come: a dump of several
  // (mysqldump --databases a b, --all-databases) holds several wikis.
  std::vector<std::string> databases;
  // The database the statements read now belong to, as the last USE named
  // it; "" before the first.
  std::string current_database;
  // When not empty, the statements of this database only are read: the
  // caller's choice, which a reader keeps when it starts.
  std::string chosen_database;
  // Rows an import found twice, alike in every field (the same database
  // dumped twice): each was kept once.
  uint64_t repeated_pages = 0;
  uint64_t repeated_revisions = 0;
  uint64_t repeated_uploads = 0;

  // Set when a record could not be stored (the spool cannot be written) or
  // the dump cannot be read right: the reader stops and reports it rather
  // than losing rows.
  mw_failure failure;
};
