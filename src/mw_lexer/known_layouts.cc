/*
 * Infers a table's column order from one row's values when the dump gives no CREATE TABLE for it.
 * For each MediaWiki table kind it keeps the column orders that release schema files give, each
 * column with the shape its values take in a dump and whether it may be NULL. A layout fits a row
 * when it has exactly as many columns as the row has values and every value fits its column. pick
 * accepts a fit only if all fitting layouts place the columns the row mapping reads at the same
 * positions. adopt_known_layout then registers the chosen layout's names in the schema, or records
 * a failure that points the user to a schema dump.
 */
#include "mw_lexer/known_layouts.h"

#include <span>
#include <string>

#include "mw_lexer/reader.h"
#include "mw_lexer/sql_schema.h"
#include "mw_lexer/text_decoding.h"
#include "mw_source/dump_reading.h"

namespace {

// What a column's values look like in a dump.
enum class shape {
  integer,    // unquoted decimal digits, perhaps a minus sign
  number,     // unquoted decimal, perhaps with a point or an exponent
  text,       // a quoted string, or a --hex-blob literal
  timestamp,  // 14 digits, quoted or as a --hex-blob literal
};

// One column of a layout: its name, the shape of its non-NULL values, and whether a NULL value
// fits it.
struct column {
  const char *name;
  shape kind;
  bool nullable;
};

// One column order of a table, in the order the dump's values come.
struct layout {
  const char *releases;  // where MediaWiki's schema files give this order
  std::span<const column> columns;
};

// Every known layout of one table kind.
struct table_layouts {
  mw_table kind;
  // The columns row_mapping.cc reads: layouts that agree on where these
  // stand map a row the same way.
  std::span<const char *const> read;
  std::span<const layout> layouts;
};

// Short builders for the tables below. I, N, T and S make integer, number, text and timestamp
// columns that reject NULL; In, Tn and Sn make the same shapes that accept it.
constexpr column I(const char *name) { return {name, shape::integer, false}; }
constexpr column In(const char *name) { return {name, shape::integer, true}; }
constexpr column N(const char *name) { return {name, shape::number, false}; }
constexpr column T(const char *name) { return {name, shape::text, false}; }
constexpr column Tn(const char *name) { return {name, shape::text, true}; }
constexpr column S(const char *name) { return {name, shape::timestamp, false}; }
constexpr column Sn(const char *name) { return {name, shape::timestamp, true}; }

// page. The updater appends the columns it adds (page_content_model in
// 1.21, page_links_updated in 1.22, page_lang in 1.24), while a fresh
// install from 1.22 on has page_links_updated after page_touched: a wiki
// installed before 1.22 keeps the appended order through every upgrade.
constexpr column kPage119[] = {
    I("page_id"),      I("page_namespace"),   T("page_title"),  Tn("page_restrictions"),
    I("page_counter"), I("page_is_redirect"), I("page_is_new"), N("page_random"),
    S("page_touched"), I("page_latest"),      I("page_len")};
// kPage119 with page_content_model appended: 12 columns.
constexpr column kPage121[] = {
    I("page_id"),      I("page_namespace"),   T("page_title"),  Tn("page_restrictions"),
    I("page_counter"), I("page_is_redirect"), I("page_is_new"), N("page_random"),
    S("page_touched"), I("page_latest"),      I("page_len"),    Tn("page_content_model")};
// A fresh 1.22 install: page_links_updated stands right after page_touched, so page_latest is at
// index 10.
constexpr column kPage122[] = {I("page_id"),
                               I("page_namespace"),
                               T("page_title"),
                               Tn("page_restrictions"),
                               I("page_counter"),
                               I("page_is_redirect"),
                               I("page_is_new"),
                               N("page_random"),
                               S("page_touched"),
                               Sn("page_links_updated"),
                               I("page_latest"),
                               I("page_len"),
                               Tn("page_content_model")};
// The same 13 columns in an upgraded wiki's order, with page_links_updated after
// page_content_model. Index 9 is a non-NULL integer here, so a NULL or quoted value there fits
// only kPage122.
constexpr column kPage122Upgraded[] = {I("page_id"),
                                       I("page_namespace"),
                                       T("page_title"),
                                       Tn("page_restrictions"),
                                       I("page_counter"),
                                       I("page_is_redirect"),
                                       I("page_is_new"),
                                       N("page_random"),
                                       S("page_touched"),
                                       I("page_latest"),
                                       I("page_len"),
                                       Tn("page_content_model"),
                                       Sn("page_links_updated")};
// page_lang appended to the fresh order: 14 columns.
constexpr column kPage124[] = {I("page_id"),
                               I("page_namespace"),
                               T("page_title"),
                               Tn("page_restrictions"),
                               I("page_counter"),
                               I("page_is_redirect"),
                               I("page_is_new"),
                               N("page_random"),
                               S("page_touched"),
                               Sn("page_links_updated"),
                               I("page_latest"),
                               I("page_len"),
                               Tn("page_content_model"),
                               Tn("page_lang")};
// page_lang appended after the upgraded wiki's trailing page_links_updated.
constexpr column kPage124Upgraded[] = {I("page_id"),
                                       I("page_namespace"),
                                       T("page_title"),
                                       Tn("page_restrictions"),
                                       I("page_counter"),
                                       I("page_is_redirect"),
                                       I("page_is_new"),
                                       N("page_random"),
                                       S("page_touched"),
                                       I("page_latest"),
                                       I("page_len"),
                                       Tn("page_content_model"),
                                       Sn("page_links_updated"),
                                       Tn("page_lang")};
// page_counter is gone. This gives 13 columns again, the count of kPage122, but with page_latest
// at index 9 instead of 10.
constexpr column kPage125[] = {I("page_id"),
                               I("page_namespace"),
                               T("page_title"),
                               Tn("page_restrictions"),
                               I("page_is_redirect"),
                               I("page_is_new"),
                               N("page_random"),
                               S("page_touched"),
                               Sn("page_links_updated"),
                               I("page_latest"),
                               I("page_len"),
                               Tn("page_content_model"),
                               Tn("page_lang")};
constexpr column kPage125Upgraded[] = {
    I("page_id"),          I("page_namespace"), T("page_title"),          Tn("page_restrictions"),
    I("page_is_redirect"), I("page_is_new"),    N("page_random"),         S("page_touched"),
    I("page_latest"),      I("page_len"),       Tn("page_content_model"), Sn("page_links_updated"),
    Tn("page_lang")};
// page_restrictions is gone as well. This gives 12 columns, the count of kPage121, whose index 3
// is nullable text where this layout has the integer page_is_redirect.
constexpr column kPage138[] = {I("page_id"),          I("page_namespace"),      T("page_title"),
                               I("page_is_redirect"), I("page_is_new"),         N("page_random"),
                               S("page_touched"),     Sn("page_links_updated"), I("page_latest"),
                               I("page_len"),         Tn("page_content_model"), Tn("page_lang")};
constexpr column kPage138Upgraded[] = {
    I("page_id"),     I("page_namespace"),      T("page_title"),          I("page_is_redirect"),
    I("page_is_new"), N("page_random"),         S("page_touched"),        I("page_latest"),
    I("page_len"),    Tn("page_content_model"), Sn("page_links_updated"), Tn("page_lang")};
// pick tries every entry, so this order decides only which of several agreeing layouts names the
// schema's columns.
constexpr layout kPageLayouts[] = {
    {"1.19-1.20", kPage119}, {"1.21", kPage121},
    {"1.22-1.23", kPage122}, {"1.22-1.23, installed before 1.22", kPage122Upgraded},
    {"1.24", kPage124},      {"1.24, installed before 1.22", kPage124Upgraded},
    {"1.25-1.37", kPage125}, {"1.25-1.37, installed before 1.22", kPage125Upgraded},
    {"1.38 on", kPage138},   {"1.38 on, installed before 1.22", kPage138Upgraded},
};
// page_latest is not read, but layouts that would place it apart do not
// agree on the row: its layout is not certain.
constexpr const char *kPageRead[] = {"page_id", "page_namespace", "page_title", "page_latest"};

// revision. 1.35 adds rev_comment_id and rev_actor after rev_page and drops
// the user, comment and content columns, on upgrade as on install.
constexpr column kRevision119[] = {I("rev_id"),        I("rev_page"),       I("rev_text_id"),
                                   T("rev_comment"),   I("rev_user"),       T("rev_user_text"),
                                   S("rev_timestamp"), I("rev_minor_edit"), I("rev_deleted"),
                                   In("rev_len"),      In("rev_parent_id"), T("rev_sha1")};
// rev_content_model and rev_content_format appended: 14 columns.
constexpr column kRevision121[] = {I("rev_id"),
                                   I("rev_page"),
                                   I("rev_text_id"),
                                   T("rev_comment"),
                                   I("rev_user"),
                                   T("rev_user_text"),
                                   S("rev_timestamp"),
                                   I("rev_minor_edit"),
                                   I("rev_deleted"),
                                   In("rev_len"),
                                   In("rev_parent_id"),
                                   T("rev_sha1"),
                                   Tn("rev_content_model"),
                                   Tn("rev_content_format")};
// The 1.35 order, 10 columns. With 12, 14 and 10 columns, the three revision layouts can never fit
// the same row.
constexpr column kRevision135[] = {I("rev_id"),      I("rev_page"),      I("rev_comment_id"),
                                   I("rev_actor"),   S("rev_timestamp"), I("rev_minor_edit"),
                                   I("rev_deleted"), In("rev_len"),      In("rev_parent_id"),
                                   T("rev_sha1")};
constexpr layout kRevisionLayouts[] = {
    {"1.19-1.20", kRevision119},
    {"1.21-1.34", kRevision121},
    {"1.35 on", kRevision135},
};
// Holds the columns of every revision layout that the row mapping may read. A name a layout lacks
// has position -1, so two layouts that both lack it still agree on it.
constexpr const char *kRevisionRead[] = {"rev_id",        "rev_page",      "rev_text_id",
                                         "rev_timestamp", "rev_user_text", "rev_user",
                                         "rev_comment",   "rev_actor",     "rev_comment_id"};

// From here on each table has one layout, so pick only checks the row's column count and shapes,
// and adopt_known_layout records a failure for any row that misses them.
constexpr column kText[] = {I("old_id"), T("old_text"), T("old_flags")};
constexpr layout kTextLayouts[] = {{"1.19 on", kText}};
constexpr const char *kTextRead[] = {"old_id", "old_text", "old_flags"};

constexpr column kSlots[] = {I("slot_revision_id"), I("slot_role_id"), I("slot_content_id"),
                             I("slot_origin")};
constexpr layout kSlotsLayouts[] = {{"1.31 on", kSlots}};
constexpr const char *kSlotsRead[] = {"slot_revision_id", "slot_content_id"};

// content_model is an unquoted integer here, so a quoted model name fails this layout.
constexpr column kContent[] = {I("content_id"), I("content_size"), T("content_sha1"),
                               I("content_model"), T("content_address")};
constexpr layout kContentLayouts[] = {{"1.31 on", kContent}};
constexpr const char *kContentRead[] = {"content_id", "content_address"};

constexpr column kActor[] = {I("actor_id"), In("actor_user"), T("actor_name")};
constexpr layout kActorLayouts[] = {{"1.31 on", kActor}};
constexpr const char *kActorRead[] = {"actor_id", "actor_name"};

constexpr column kComment[] = {I("comment_id"), I("comment_hash"), T("comment_text"),
                               Tn("comment_data")};
constexpr layout kCommentLayouts[] = {{"1.30 on", kComment}};
constexpr const char *kCommentRead[] = {"comment_id", "comment_text"};

constexpr column kRevisionActorTemp[] = {I("revactor_rev"), I("revactor_actor"),
                                         S("revactor_timestamp"), I("revactor_page")};
constexpr layout kRevisionActorTempLayouts[] = {{"1.31-1.38", kRevisionActorTemp}};
constexpr const char *kRevisionActorTempRead[] = {"revactor_rev", "revactor_actor"};

constexpr column kRevisionCommentTemp[] = {I("revcomment_rev"), I("revcomment_comment_id")};
constexpr layout kRevisionCommentTempLayouts[] = {{"1.30-1.40", kRevisionCommentTemp}};
constexpr const char *kRevisionCommentTempRead[] = {"revcomment_rev", "revcomment_comment_id"};

// Keyed by the image's name rather than an id, so imgcomment_name is text.
constexpr column kImageCommentTemp[] = {T("imgcomment_name"), I("imgcomment_description_id")};
constexpr layout kImageCommentTempLayouts[] = {
    {"1.32 on, while its migration ran", kImageCommentTemp}};
constexpr const char *kImageCommentTempRead[] = {"imgcomment_name", "imgcomment_description_id"};

// Each table kind appears once, so adopt_known_layout's loop acts on at most one entry.
constexpr table_layouts kCatalogue[] = {
    {mw_table::page, kPageRead, kPageLayouts},
    {mw_table::revision, kRevisionRead, kRevisionLayouts},
    {mw_table::text, kTextRead, kTextLayouts},
    {mw_table::slots, kSlotsRead, kSlotsLayouts},
    {mw_table::content, kContentRead, kContentLayouts},
    {mw_table::actor, kActorRead, kActorLayouts},
    {mw_table::comment, kCommentRead, kCommentLayouts},
    {mw_table::revision_actor_temp, kRevisionActorTempRead, kRevisionActorTempLayouts},
    {mw_table::revision_comment_temp, kRevisionCommentTempRead, kRevisionCommentTempLayouts},
    {mw_table::image_comment_temp, kImageCommentTempRead, kImageCommentTempLayouts},
};

// False on an empty run, so a value of "" or a lone "-" is no integer.
bool all_digits(const char *p, size_t len) {
  if (len == 0) return false;
  for (size_t i = 0; i < len; ++i)
    if (!ascii::is_digit(static_cast<unsigned char>(p[i]))) return false;
  return true;
}

// Only an unquoted value can be a --hex-blob literal; the decoded bytes are discarded.
bool is_hex_literal(const sql_value_t &v) {
  std::string ignored;
  return !v.quoted && decode_hex_literal(v.data, v.len, ignored);
}

bool fits(const column &c, const sql_value_t &v) {
  // NULL is tested before the shape: it fits only a nullable column. A nullable column still needs
  // the shape for any other value.
  if (v.is_null) return c.nullable;
  switch (c.kind) {
    case shape::integer: {
      if (v.quoted) return false;
      // negative is 0 or 1 and skips the sign. "-12" leaves "12", which passes; "-" leaves nothing
      // and fails.
      const bool negative = v.len > 0 && v.data[0] == '-';
      return all_digits(v.data + negative, v.len - negative);
    }
    case shape::number: {
      if (v.quoted || v.len == 0) return false;
      bool digit = false;
      // Only the characters that occur are checked, not their order. "0.5", "1e-3" and "-2" fit;
      // at least one digit is needed, so "." alone fails.
      for (size_t i = 0; i < v.len; ++i) {
        const char b = v.data[i];
        if (ascii::is_digit(static_cast<unsigned char>(b))) {
          digit = true;
        } else if (b != '.' && b != '-' && b != '+' && b != 'e' && b != 'E') {
          return false;
        }
      }
      return digit;
    }
    // A text column takes any quoted value, whatever its bytes, or a hex literal; a bare number
    // fails it.
    case shape::text: return v.quoted || is_hex_literal(v);
    case shape::timestamp: {
      // A quoted timestamp must be exactly 14 bytes, each a digit. An unquoted one must be a hex
      // literal whose decoded bytes are 14 digits.
      if (v.quoted) return v.len == 14 && all_digits(v.data, v.len);
      std::string bytes;
      return decode_hex_literal(v.data, v.len, bytes) && bytes.size() == 14 &&
             all_digits(bytes.data(), bytes.size());
    }
  }
  // Reached only for a shape value outside the enum.
  return false;
}

bool row_fits(const layout &l, const sql_value_t *values, int n) {
  // The count must match exactly: a row with one value more or fewer than a layout never fits it.
  if (static_cast<size_t>(n) != l.columns.size()) return false;
  for (int i = 0; i < n; ++i)
    if (!fits(l.columns[i], values[i])) return false;
  return true;
}

// Names compare case-insensitively. Returns -1 when the layout has no such column.
int position_of(const layout &l, const char *name) {
  for (size_t i = 0; i < l.columns.size(); ++i)
    if (ascii::iequals(l.columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Two layouts read a row alike when every column in t.read sits at the same index in both, or is
// missing from both.
bool same_reading(const table_layouts &t, const layout &a, const layout &b) {
  for (const char *name : t.read)
    if (position_of(a, name) != position_of(b, name)) return false;
  return true;
}

// The fitting layout, or null when none fits or two fitting ones would map
// the row differently.
const layout *pick(const table_layouts &t, const sql_value_t *values, int n) {
  // Each later fitting layout is compared with the first one that fit. A single disagreement
  // rejects the row at once, whatever other layouts follow.
  const layout *chosen = nullptr;
  for (const layout &l : t.layouts) {
    if (!row_fits(l, values, n)) continue;
    if (chosen == nullptr) {
      chosen = &l;
    } else if (!same_reading(t, *chosen, l)) {
      return nullptr;
    }
  }
  // Also null when nothing fits. For example, a page row of 15 values fits no page layout, since
  // those have 11 to 14 columns.
  return chosen;
}

}  // namespace

// Returns true once the schema holds the table's columns. Returns false with reading->failure set
// when the catalogue has the kind but pick gives no layout, and false with nothing set for a kind
// the catalogue lacks.
bool adopt_known_layout(sql_schema *schema, dump_reading *reading, mw_table kind,
                        const char *table_name, const sql_value_t *values, int n) {
  for (const table_layouts &t : kCatalogue) {
    if (t.kind != kind) continue;
    if (const layout *l = pick(t, values, n)) {
      // Adds all of the layout's columns in order, not only the read ones, so the schema gets the
      // table's full column list.
      for (const column &c : l->columns) sql_schema_add_column(schema, table_name, c.name);
      return true;
    }
    // The message names the dump's path, the table and the row's value count, and points to
    // --schema.
    reading->failure =
        failure_of_message(reading->path + " has no CREATE TABLE for `" + table_name +
                           "`, and its rows (" + std::to_string(n) +
                           " values) match no known MediaWiki layout: give the table "
                           "definitions with --schema FILE (a mysqldump --no-data dump)");
    return false;
  }
  return false;
}
