// Column names per table, in the order the dump declares them. Lookups are
// linear scans, over the tables and then over at most 64 columns: cheap
// beside the work an imported row costs anyway.
#include "mw_lexer/sql_schema.h"

#include <cstdio>

#include "platform/ascii.h"
#include "platform/platform.h"

namespace {

const sql_table_schema *find_table(const sql_schema *schema, const char *name) {
  for (const auto &t : schema->tables)
    if (ascii::iequals(t.table_name, name)) return &t;
  return nullptr;
}

}  // namespace

int sql_schema_add_column(sql_schema *schema, const char *table_name, const char *column_name) {
  if (schema == nullptr || table_name == nullptr || column_name == nullptr) return -1;
  auto *table = const_cast<sql_table_schema *>(find_table(schema, table_name));
  if (table == nullptr) {
    table = &schema->tables.emplace_back();
    copy_cut(table->table_name, kNameSize, table_name);
    table->column_count = 0;
  }
  if (table->column_count >= kMaxColumnsPerTable) return -1;
  copy_cut(table->column_names[table->column_count], kNameSize, column_name);
  return table->column_count++;
}

int sql_schema_find_column(const sql_schema *schema, const char *table_name,
                           const char *column_name) {
  if (schema == nullptr || table_name == nullptr || column_name == nullptr) return -1;
  const sql_table_schema *table = find_table(schema, table_name);
  if (table == nullptr) return -1;
  for (int i = 0; i < table->column_count; ++i)
    if (ascii::iequals(table->column_names[i], column_name)) return i;
  return -1;
}

int sql_schema_column_count(const sql_schema *schema, const char *table_name) {
  if (schema == nullptr || table_name == nullptr) return 0;
  const sql_table_schema *table = find_table(schema, table_name);
  return table == nullptr ? 0 : table->column_count;
}
