// The tables a dump declares, as the SQL reader learns them: each table's
// column names in order, from its CREATE TABLE, an INSERT's column list or
// the known layout its first row fits, by which every row is read; and
// what the declarations tell of the wiki. Only the reader needs them; a
// schema file read before the dump begins them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int kMaxColumnsPerTable = 64;
inline constexpr size_t kNameSize = 64;

struct sql_table_schema {
  char table_name[kNameSize];
  int column_count;
  char column_names[kMaxColumnsPerTable][kNameSize];
};

struct sql_schema {
  std::vector<sql_table_schema> tables;  // every table the dump declares
  // Table name prefix of the wiki ("mw_"), learnt from its CREATE TABLEs.
  std::string table_prefix;
  // The dump declares a content table: content ids are not text ids.
  bool has_content_table = false;
};

// Tables are matched ASCII case-insensitively and keep the spelling of
// their first registration; names are cut to 63 bytes. Returns the new
// column's index, or -1 (null argument, or the table has 64 columns).
int sql_schema_add_column(sql_schema *schema, const char *table_name, const char *column_name);
// Index of the first column of that name in that table, or -1.
int sql_schema_find_column(const sql_schema *schema, const char *table_name,
                           const char *column_name);
// Number of registered columns of a table (0 when it is unknown).
int sql_schema_column_count(const sql_schema *schema, const char *table_name);
