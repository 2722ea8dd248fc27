/*
 * Rewrites a plain mysqldump text into the shapes that other dump options produce, by plain text
 * search rather than by parsing SQL. for_each_create finds the CREATE TABLE statements that start
 * a line. data_only uses it to drop them, and definitions_only uses it to keep only them, between
 * a fixed header and a fixed trailer.
 */
#include "support/dump_shapes.h"

namespace dump_shapes {

namespace {

constexpr const char kCreate[] = "CREATE TABLE ";

// [start, end) of each CREATE TABLE statement that begins a line, through
// the semicolon and line feed that end it.
template <typename Fn>
void for_each_create(const std::string &sql, Fn fn) {
  size_t at = 0;
  while ((at = sql.find(kCreate, at)) != std::string::npos) {
    // A match inside a line, as in a comment or a string, is passed over one byte further on.
    if (at != 0 && sql[at - 1] != '\n') {
      ++at;
      continue;
    }
    size_t end = sql.find(";\n", at);
    // A statement with no closing semicolon and line feed runs to the end of the text.
    end = end == std::string::npos ? sql.size() : end + 2;
    fn(at, end);
    at = end;
  }
}

}  // namespace

std::string with_insert_form(const std::string &sql, const std::string &form) {
  const std::string plain = "\nINSERT INTO ";
  std::string out;
  size_t from = 0, at;
  while ((at = sql.find(plain, from)) != std::string::npos) {
    // The copy runs through the line feed, so the replacement still starts its line.
    out.append(sql, from, at + 1 - from);
    out += form + " ";
    from = at + plain.size();
  }
  return out + sql.substr(from);
}

std::string with_ansi_quotes(const std::string &sql) {
  std::string out = sql;
  char literal = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (literal != 0) {
      if (c == '\\') {
        // A backslash inside a literal skips the next byte, so \' does not end the literal.
        ++i;
      } else if (c == literal) {
        literal = 0;
      }
    } else if (c == '\'') {
      literal = c;
    } else if (c == '`') {
      out[i] = '"';
    }
  }
  return out;
}

std::string data_only(const std::string &sql) {
  std::string out;
  size_t from = 0;
  for_each_create(sql, [&](size_t start, size_t end) {
    out.append(sql, from, start - from);
    from = end;
  });
  return out + sql.substr(from);
}

std::string definitions_only(const std::string &sql) {
  std::string out = "-- MySQL dump 10.13\n-- Server version\t0.0.0-schema\n";
  for_each_create(sql, [&](size_t start, size_t end) { out.append(sql, start, end - start); });
  return out + "-- Dump completed on 1999-01-01  0:00:00\n";
}

}  // namespace dump_shapes
