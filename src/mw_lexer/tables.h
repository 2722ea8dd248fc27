// The MediaWiki tables whose rows the reader counts or maps.
#pragma once

struct sql_scan;
struct sql_schema;

enum class mw_table {
  none,
  // The five whose rows are counted for the report.
  page,
  revision,
  text,
  slots,
  categorylinks,
  // Where newer schemas keep users, comments and content addresses.
  actor,
  comment,
  content,
  revision_actor_temp,
  revision_comment_temp,
  // Where redirect pages point.
  redirect,
  // Image summaries while their migration to the comment table ran.
  image_comment_temp,
  // The versions of uploaded files: current, superseded, deleted; and the
  // tables that replace those three from MediaWiki 1.44 on.
  image,
  oldimage,
  filearchive,
  file,
  filerevision,
};
inline constexpr int kTableKinds = static_cast<int>(mw_table::filerevision) + 1;

// Which table a name written in the dump denotes, with the dump's table
// prefix (if one was learnt) or without; ASCII case-insensitive.
mw_table classify_table(const sql_schema &schema, const char *name);

// Whether a table of a MediaWiki table's name is declared (by CREATE TABLE
// or a column list) with none of the columns MediaWiki gives it: another
// application's table, whose rows are neither counted nor read. False for
// a table whose columns are not known yet.
bool declared_by_another_application(const sql_schema &schema, const char *table, mw_table kind);

inline bool is_counted(mw_table t) { return t >= mw_table::page && t <= mw_table::categorylinks; }
// Upload rows are read even when only counting: each is an upload version
// the report counts with its size.
// A file row names the versions of the filerevision rows, so it is read
// with them.
inline bool is_upload(mw_table t) { return t >= mw_table::image && t <= mw_table::filerevision; }

struct sql_value_t;

// The positions of the columns one statement's rows are read by, each
// found by name once. Names are the row mapping's own constants, told apart
// by their addresses. Good while the table's columns stay as they are: for
// the rows of one INSERT.
class column_positions {
 public:
  // The column's index in table, or -1 when it has no such column.
  int find(const sql_schema &schema, const char *table, const char *column);
  // Whether the table's columns were seen to be known.
  bool columns_known = false;

 private:
  static constexpr int kSlots = 16;
  const char *names_[kSlots] = {};
  int positions_[kSlots] = {};
  int used_ = 0;
};

// Counts one row of a table already classified and, in import mode, maps
// it into the store: statements classify their table once, not once per
// row, and keep the positions of its columns.
void dispatch_row(sql_scan &scan, mw_table kind, const char *table_name, const sql_value_t *values,
                  int n, column_positions &positions);

// Learns the dump's table prefix from a CREATE TABLE just captured: a name
// that is a prefix followed by one of the tables above, declaring that
// table's key column.
void learn_table_prefix(sql_schema *schema, const char *created_table);
