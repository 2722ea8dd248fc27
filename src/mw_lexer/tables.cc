/*
 * Recognises the MediaWiki tables a dump names, with or without a table prefix, and tells them
 * apart from same-named tables of other applications. One list pairs each table name with its key
 * column and kind. lookup and classify_table match names against that list. learn_table_prefix
 * uses the key column to confirm a prefixed CREATE TABLE before storing its prefix in the schema.
 * declared_by_another_application tests the key column of a table whose columns are known. A
 * prefix is stored at most once, and classify_table strips one only after it has been stored.
 */
#include "mw_lexer/tables.h"

#include <cstring>

#include "mw_lexer/sql_schema.h"
#include "platform/ascii.h"

namespace {

struct known_table {
  const char *name;
  const char *key_column;
  mw_table kind;
};

// Each entry's key column is what learn_table_prefix and declared_by_another_application look for,
// so a kind's column test works only through its entry here.
constexpr known_table kKnownTables[] = {
    {"page", "page_id", mw_table::page},
    {"revision", "rev_id", mw_table::revision},
    {"text", "old_id", mw_table::text},
    {"slots", "slot_revision_id", mw_table::slots},
    {"categorylinks", "cl_from", mw_table::categorylinks},
    {"actor", "actor_id", mw_table::actor},
    {"comment", "comment_id", mw_table::comment},
    {"content", "content_id", mw_table::content},
    {"revision_actor_temp", "revactor_rev", mw_table::revision_actor_temp},
    {"revision_comment_temp", "revcomment_rev", mw_table::revision_comment_temp},
    {"redirect", "rd_from", mw_table::redirect},
    {"image", "img_name", mw_table::image},
    {"oldimage", "oi_name", mw_table::oldimage},
    {"filearchive", "fa_name", mw_table::filearchive},
    {"image_comment_temp", "imgcomment_name", mw_table::image_comment_temp},
    {"file", "file_id", mw_table::file},
    {"filerevision", "fr_id", mw_table::filerevision},
};

// A linear, ASCII case-insensitive search of the whole list, matching the full name only; none
// when no entry matches.
mw_table lookup(const char *name) {
  for (const auto &t : kKnownTables)
    if (ascii::iequals(name, t.name)) return t.kind;
  return mw_table::none;
}

}  // namespace

mw_table classify_table(const sql_schema &schema, const char *name) {
  mw_table kind = lookup(name);
  if (kind != mw_table::none || schema.table_prefix.empty()) return kind;
  const std::string &prefix = schema.table_prefix;
  // A name no longer than the prefix leaves nothing to look up. With prefix "mw_", the name "mw_"
  // gives none while "MW_Page" gives page, since the prefix test also ignores case.
  if (strlen(name) <= prefix.size() || !ascii::istarts_with(name, prefix)) return mw_table::none;
  return lookup(name + prefix.size());
}

void learn_table_prefix(sql_schema *schema, const char *created_table) {
  if (!schema->table_prefix.empty()) return;
  size_t len = strlen(created_table);
  for (const auto &t : kKnownTables) {
    size_t tlen = strlen(t.name);
    // The suffix needs at least one byte before it, so an unprefixed name teaches nothing. The key
    // column rejects accidental suffixes: "mw_oldimage" ends with "image" but lacks img_name, so
    // the loop goes on to oldimage, finds oi_name and stores "mw_".
    if (len <= tlen || !ascii::iequals(created_table + len - tlen, t.name)) continue;
    if (sql_schema_find_column(schema, created_table, t.key_column) < 0) continue;
    schema->table_prefix.assign(created_table, len - tlen);
    return;
  }
}

bool declared_by_another_application(const sql_schema &schema, const char *table, mw_table kind) {
  // A column count of 0 means the table's columns are not known yet, which the header promises
  // answers false.
  if (kind == mw_table::none || sql_schema_column_count(&schema, table) == 0) return false;
  // A page table is MediaWiki's by its title or namespace, which every
  // release has; the other tables by their key column.
  if (kind == mw_table::page)
    return sql_schema_find_column(&schema, table, "page_title") < 0 &&
           sql_schema_find_column(&schema, table, "page_namespace") < 0;
  for (const auto &t : kKnownTables)
    if (t.kind == kind) return sql_schema_find_column(&schema, table, t.key_column) < 0;
  return false;
}
