// Rows of the MediaWiki tables into store records. Each column is found by
// name in the schema. A table the dump never declared (no CREATE
// TABLE and no column list) first gets the columns of the known MediaWiki
// layout its first row fits; no column is ever read by a guessed position.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "mw_lexer/decimal_id.h"
#include "mw_lexer/file_versions.h"
#include "mw_lexer/known_layouts.h"
#include "mw_lexer/link_tables.h"
#include "mw_lexer/reader.h"
#include "mw_lexer/sql_schema.h"
#include "mw_lexer/tables.h"
#include "mw_lexer/text_decoding.h"
#include "mw_source/dump_reading.h"
#include "mw_store/store.h"

namespace {

// Decimal text as strtoul and strtol read it: leading white space, a sign,
// digits up to the first other byte. The magnitude saturates just above the
// 32-bit range, which is all the callers need to clamp.
struct decimal {
  bool negative;
  uint64_t magnitude;
};

decimal read_decimal(const char *p) {
  while (ascii::is_space(static_cast<unsigned char>(*p))) ++p;
  decimal d{false, 0};
  if (*p == '+' || *p == '-') d.negative = *p++ == '-';
  for (; ascii::is_digit(static_cast<unsigned char>(*p)); ++p) {
    d.magnitude = d.magnitude * 10 + static_cast<uint64_t>(*p - '0');
    if (d.magnitude > UINT32_MAX) {
      d.magnitude = uint64_t{UINT32_MAX} + 1;
      break;
    }
  }
  return d;
}

// Above the 32-bit range: the largest value; a minus sign negates modulo 2^32.
uint32_t to_unsigned(const char *p) {
  const decimal d = read_decimal(p);
  if (d.magnitude > UINT32_MAX) return UINT32_MAX;
  const auto value = static_cast<uint32_t>(d.magnitude);
  return d.negative ? 0u - value : value;
}

int32_t to_signed(const char *p) {
  const decimal d = read_decimal(p);
  const int64_t value =
      d.negative ? -static_cast<int64_t>(d.magnitude) : static_cast<int64_t>(d.magnitude);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Where a row was read, for the messages that name it.
struct row_place {
  dump_reading *reading;
  uint64_t number;  // the row's number in its table, from 1
};

// An id as MediaWiki writes it, white space around it aside.
bool exact_id(const sql_value_t &v, uint32_t *out) {
  const char *p = v.data;
  const char *end = v.data + v.len;
  while (p < end && ascii::is_space(static_cast<unsigned char>(*p))) ++p;
  while (end > p && ascii::is_space(static_cast<unsigned char>(end[-1]))) --end;
  return parse_decimal_id(std::string_view(p, static_cast<size_t>(end - p)), out);
}

// One tuple with the means to find its columns.
class row_view {
 public:
  row_view(const sql_schema &schema, const char *table, const sql_value_t *values, int n,
           column_positions &positions, row_place place)
      : schema_(schema),
        table_(table),
        values_(values),
        n_(n),
        positions_(positions),
        place_(place) {}

  // The id in column, or fallback when the table has no such column (or,
  // with null_allowed, the value is NULL). False, with the reading's
  // failure naming the value and its row, for a value that is no id
  // MediaWiki writes: outside 1 to 2^32-1 (0 allowed with zero_allowed).
  bool id_at(const char *column, uint32_t fallback, uint32_t *out, bool zero_allowed = false,
             bool null_allowed = false) const {
    const int i = index(column);
    if (i < 0 || i >= n_ || (null_allowed && values_[i].is_null)) {
      *out = fallback;
      return true;
    }
    const sql_value_t &v = values_[i];
    if (!v.is_null && exact_id(v, out) && (zero_allowed || *out != 0)) return true;
    refuse(column, v.is_null ? std::string_view("NULL") : std::string_view(v.data, v.len),
           zero_allowed);
    return false;
  }

  // The text id of a content address: none for an external store's
  // address; false, as id_at, for a "tt:" address that names no text id
  // MediaWiki writes.
  bool address_at(const char *column, std::string &scratch, content_address *out) const {
    const char *text = text_at(index(column), scratch);
    const std::string_view address = text != nullptr ? text : "";
    *out = parse_content_address(address);
    if (out->kind == content_kind::external ||
        (out->kind == content_kind::dump_text && out->text_id != 0))
      return true;
    refuse(column, address, false);
    return false;
  }

  // The id in column, without a word: false when the table has no such
  // column or its value is no id MediaWiki writes.
  bool id_at_quietly(const char *column, uint32_t *out) const {
    const int i = index(column);
    return i >= 0 && i < n_ && !values_[i].is_null && exact_id(values_[i], out);
  }

  // Sets the reading's failure: the row has in column a value that is no
  // id MediaWiki writes.
  void refuse(const char *column, std::string_view value, bool zero_allowed) const {
    constexpr size_t kShown = 40;
    place_.reading->failure = failure_of_message(
        place_.reading->path + ": row " + std::to_string(place_.number) + " of table `" + table_ +
        "` has " + column + " " + std::string(value.substr(0, kShown)) +
        ", which is no id MediaWiki writes (" + (zero_allowed ? "0" : "1") +
        " to 4294967295): the dump cannot be imported as it is");
  }

  // The column's index, or -1 when the table has no such column.
  int index(const char *column) const { return positions_.find(schema_, table_, column); }

  const sql_value_t *usable(int i) const {
    if (i < 0 || i >= n_ || values_[i].is_null) return nullptr;
    return &values_[i];
  }
  // A size: its digits, saturating; 0 when not usable.
  uint64_t size_at(int i) const {
    const sql_value_t *v = usable(i);
    if (v == nullptr) return 0;
    uint64_t value = 0;
    for (const char *p = v->data; ascii::is_digit(static_cast<unsigned char>(*p)); ++p) {
      const auto digit = static_cast<uint64_t>(*p - '0');
      if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
      value = value * 10 + digit;
    }
    return value;
  }
  uint32_t unsigned_at(int i, uint32_t fallback) const {
    const sql_value_t *v = usable(i);
    return v ? to_unsigned(v->data) : fallback;
  }
  int32_t signed_at(int i) const {
    const sql_value_t *v = usable(i);
    return v ? to_signed(v->data) : 0;
  }
  // The value's bytes; a --hex-blob literal is decoded into `scratch`.
  bool bytes_at(int i, std::string &scratch, const char **data, uint64_t *len) const {
    const sql_value_t *v = usable(i);
    if (v == nullptr) return false;
    if (!v->quoted && decode_hex_literal(v->data, v->len, scratch)) {
      *data = scratch.c_str();
      *len = scratch.size();
    } else {
      *data = v->data;
      *len = v->len;
    }
    return true;
  }
  // As text: up to the first NUL byte. Null when not usable.
  const char *text_at(int i, std::string &scratch) const {
    const char *data;
    uint64_t len;
    return bytes_at(i, scratch, &data, &len) ? data : nullptr;
  }

 private:
  const sql_schema &schema_;
  const char *table_;
  const sql_value_t *values_;
  int n_;
  column_positions &positions_;
  row_place place_;
};

void map_page(mw_store_t *store, const row_view &row) {
  std::string title;
  const char *t = row.text_at(row.index("page_title"), title);
  uint32_t page_id = 0;
  if (!row.id_at("page_id", 0, &page_id)) return;
  mw_store_add_page(store, page_id, row.signed_at(row.index("page_namespace")), t ? t : "");
  if (row.unsigned_at(row.index("page_is_redirect"), 0) != 0)
    mw_store_mark_redirect(store, page_id);
}

void map_revision(mw_store_t *store, sql_links &links, const row_view &row) {
  uint32_t rev_id = 0;
  uint32_t page_id = 0;
  uint32_t text_id = 0;
  // Without rev_text_id (1.35 on) the text is reached through the slot;
  // the revision id then stands in only as a placeholder. 1.32 to 1.34
  // keep the column but write 0 into it once texts are reached through
  // slots; text id 0 names no text.
  // rev_actor and rev_comment_id hold 0 while the user and comment are
  // still kept in the temp tables.
  revision_links found;
  if (!row.id_at("rev_id", 0, &rev_id) || !row.id_at("rev_page", 0, &page_id) ||
      !row.id_at("rev_text_id", rev_id, &text_id, true, true) ||
      !row.id_at("rev_actor", 0, &found.actor_id, true, true) ||
      !row.id_at("rev_comment_id", 0, &found.comment_id, true, true))
    return;
  const int text_index = row.index("rev_text_id");
  const int ts_index = row.index("rev_timestamp");
  int user_index = row.index("rev_user_text");
  if (user_index < 0) user_index = row.index("rev_user");
  const int comment_index = row.index("rev_comment");

  std::string ts, user, comment;
  const char *ts_text = row.text_at(ts_index, ts);
  const char *user_text = row.text_at(user_index, user);
  const char *comment_text = row.text_at(comment_index, comment);
  mw_store_add_revision(store, rev_id, page_id, text_id, ts_text ? ts_text : "",
                        user_text ? user_text : "", comment_text ? comment_text : "");
  mw_revision_t &rev = store->revisions.back();
  // rev_user is the id beside rev_user_text, and stands in for the name
  // only where there is no rev_user_text.
  if (row.index("rev_user_text") >= 0 && user_text != nullptr && user_text[0] != '\0')
    mw_store_note_user_id(store, rev.user, row.unsigned_at(row.index("rev_user"), 0));
  rev.deleted = static_cast<uint8_t>(row.unsigned_at(row.index("rev_deleted"), 0) & 0x0F);
  if (row.unsigned_at(row.index("rev_minor_edit"), 0) != 0) rev.deleted |= kMinorEdit;
  if (text_index < 0 || (row.usable(text_index) != nullptr && text_id == 0))
    rev.text = text_link::slot;
  found.user_given = user_text != nullptr && user_text[0] != '\0';
  found.comment_given = comment_text != nullptr && comment_text[0] != '\0';
  links.link_revision(*store, found);
}

// The columns of one upload table. Each generation of MediaWiki has some of
// them: the user's name and the summary's text in the row up to 1.30, the
// actor and comment links from 1.31 and 1.32. Null: the table keeps none.
struct upload_columns {
  upload_kind kind;  // filerevision's is decided once its file row is known
  const char *name;
  const char *archive;
  const char *timestamp;
  const char *size;
  const char *sha1;
  const char *user_text;
  const char *user_id;
  const char *actor;
  const char *comment;
  const char *comment_id;
  const char *deleted;
  const char *deleted_timestamp;
};

constexpr upload_columns kImageColumns = {
    .kind = upload_kind::current,
    .name = "img_name",
    .archive = nullptr,
    .timestamp = "img_timestamp",
    .size = "img_size",
    .sha1 = "img_sha1",
    .user_text = "img_user_text",
    .user_id = "img_user",
    .actor = "img_actor",
    .comment = "img_description",
    .comment_id = "img_description_id",
    .deleted = nullptr,
    .deleted_timestamp = nullptr,
};
constexpr upload_columns kOldimageColumns = {
    .kind = upload_kind::old,
    .name = "oi_name",
    .archive = "oi_archive_name",
    .timestamp = "oi_timestamp",
    .size = "oi_size",
    .sha1 = "oi_sha1",
    .user_text = "oi_user_text",
    .user_id = "oi_user",
    .actor = "oi_actor",
    .comment = "oi_description",
    .comment_id = "oi_description_id",
    .deleted = "oi_deleted",
    .deleted_timestamp = nullptr,
};
// A deleted version's bytes are found by its storage key, the older ones'
// archive name being only what they were called before.
constexpr upload_columns kFilearchiveColumns = {
    .kind = upload_kind::deleted,
    .name = "fa_name",
    .archive = "fa_storage_key",
    .timestamp = "fa_timestamp",
    .size = "fa_size",
    .sha1 = "fa_sha1",
    .user_text = "fa_user_text",
    .user_id = "fa_user",
    .actor = "fa_actor",
    .comment = "fa_description",
    .comment_id = "fa_description_id",
    .deleted = "fa_deleted",
    .deleted_timestamp = "fa_deleted_timestamp",
};
// The name comes from the file row.
constexpr upload_columns kFilerevisionColumns = {
    .kind = upload_kind::old,
    .name = nullptr,
    .archive = "fr_archive_name",
    .timestamp = "fr_timestamp",
    .size = "fr_size",
    .sha1 = "fr_sha1",
    .user_text = nullptr,
    .user_id = nullptr,
    .actor = "fr_actor",
    .comment = nullptr,
    .comment_id = "fr_description_id",
    .deleted = "fr_deleted",
    .deleted_timestamp = nullptr,
};

const upload_columns &columns_of(mw_table kind) {
  if (kind == mw_table::oldimage) return kOldimageColumns;
  if (kind == mw_table::filearchive) return kFilearchiveColumns;
  if (kind == mw_table::filerevision) return kFilerevisionColumns;
  return kImageColumns;
}

// The text in column, null when the table keeps no such column.
const char *upload_text(const row_view &row, const char *column, std::string &scratch) {
  return column != nullptr ? row.text_at(row.index(column), scratch) : nullptr;
}

// An id an upload row links by. Read for an import, a value that is no id
// refuses the dump as a revision's does; only counted, the link plays no
// part and is read as none, so that inspect reads on past it as past a
// revision's.
bool upload_link(const row_view &row, bool importing, const char *column, uint32_t *out,
                 bool zero_allowed = true) {
  if (importing) return row.id_at(column, 0, out, zero_allowed, zero_allowed);
  if (!row.id_at_quietly(column, out)) *out = 0;
  return true;
}

// links null: only counting, so the actor and comment rows are not read.
void map_upload(mw_store_t *store, sql_links *links, file_versions &files, const row_view &row,
                mw_table kind) {
  const upload_columns &c = columns_of(kind);
  const bool importing = links != nullptr;
  revision_links found;
  uint32_t fr_id = 0;
  uint32_t file_id = 0;
  if (!upload_link(row, importing, c.actor, &found.actor_id) ||
      !upload_link(row, importing, c.comment_id, &found.comment_id))
    return;
  if (kind == mw_table::filerevision && (!upload_link(row, importing, "fr_id", &fr_id, false) ||
                                         !upload_link(row, importing, "fr_file", &file_id, false)))
    return;
  std::string name, archive, ts, deleted_ts, sha1, user, comment;
  upload_fields fields;
  fields.kind = c.kind;
  fields.name = upload_text(row, c.name, name);
  fields.archive = upload_text(row, c.archive, archive);
  fields.timestamp = upload_text(row, c.timestamp, ts);
  fields.deleted_timestamp = upload_text(row, c.deleted_timestamp, deleted_ts);
  fields.size = row.size_at(row.index(c.size));
  fields.sha1 = upload_text(row, c.sha1, sha1);
  fields.user = upload_text(row, c.user_text, user);
  fields.comment = upload_text(row, c.comment, comment);
  if (c.deleted != nullptr)
    fields.deleted = static_cast<uint8_t>(row.unsigned_at(row.index(c.deleted), 0) & 0x0F);
  mw_store_add_upload(store, fields);
  if (kind == mw_table::filerevision) files.add_version(*store, fr_id, file_id);
  found.user_given = fields.user != nullptr && fields.user[0] != '\0';
  found.comment_given = fields.comment != nullptr && fields.comment[0] != '\0';
  if (found.user_given)
    mw_store_note_user_id(store, store->uploads.back().user,
                          row.unsigned_at(row.index(c.user_id), 0));
  // An image row of the comment migration keeps its summary in
  // image_comment_temp, under the file's name.
  if (links != nullptr) links->link_upload(*store, found, kind == mw_table::image);
}

void map_file(mw_store_t *store, bool importing, file_versions &files, const row_view &row) {
  uint32_t id = 0;
  uint32_t latest = 0;
  if (!upload_link(row, importing, "file_id", &id, false) ||
      !upload_link(row, importing, "file_latest", &latest))
    return;
  if (id == 0) return;
  std::string name;
  const char *text = row.text_at(row.index("file_name"), name);
  files.add_file(id, store->strings.keep(text != nullptr ? text : ""), latest,
                 row.unsigned_at(row.index("file_deleted"), 0) != 0);
}

void map_text(mw_store_t *store, dump_reading *reading, const row_view &row) {
  uint32_t id = 0;
  if (!row.id_at("old_id", 0, &id)) return;
  std::string raw_scratch, flags_scratch, inflated;
  const char *data = "";
  uint64_t len = 0;
  row.bytes_at(row.index("old_text"), raw_scratch, &data, &len);
  const char *flags = row.text_at(row.index("old_flags"), flags_scratch);
  text_storage storage = flags ? classify_text_flags(flags) : text_storage::plain;
  if (storage == text_storage::gzip) {
    if (inflate_raw(data, len, inflated)) {
      data = inflated.data();
      len = inflated.size();
    } else {
      storage = text_storage::unreadable;
    }
  }
  if (storage == text_storage::unreadable) ++store->undecoded_texts;
  errno = 0;
  if (mw_store_add_text(store, id, data, len) != 0) {
    const int error_number = errno != 0 ? errno : EIO;
    reading->failure = failure_of_errno(
        mw_failure::kind::write_file, store->text_path.empty() ? store->work_dir : store->text_path,
        error_number);
  }
}

// Two ids of one row of a link table, each checked as id_at does.
template <typename Add>
void map_pair(const row_view &row, const char *first, const char *second, Add add) {
  uint32_t a = 0;
  uint32_t b = 0;
  if (row.id_at(first, 0, &a) && row.id_at(second, 0, &b)) add(a, b);
}

// A text column as text, "" when not usable.
const char *text_or_empty(const row_view &row, const char *column, std::string &scratch) {
  const char *text = row.text_at(row.index(column), scratch);
  return text != nullptr ? text : "";
}

}  // namespace

int column_positions::find(const sql_schema &schema, const char *table, const char *column) {
  for (int i = 0; i < used_; ++i)
    if (names_[i] == column) return positions_[i];
  const int position = sql_schema_find_column(&schema, table, column);
  if (used_ < kSlots) {
    names_[used_] = column;
    positions_[used_++] = position;
  }
  return position;
}

void dispatch_row(sql_scan &scan, mw_table kind, const char *table_name, const sql_value_t *values,
                  int n, column_positions &positions) {
  mw_store_t *store = scan.store;
  sql_links *links = scan.links;
  switch (kind) {
    case mw_table::page: ++store->rows_page; break;
    case mw_table::revision: ++store->rows_revision; break;
    case mw_table::text: ++store->rows_text; break;
    case mw_table::slots: ++store->rows_slots; break;
    case mw_table::categorylinks: ++store->rows_categorylinks; break;
    default: break;
  }
  // Category links play no part in the history: they are counted only.
  // Upload rows are read when counting too, for their sizes.
  const bool upload = is_upload(kind);
  if (values == nullptr || kind == mw_table::none || kind == mw_table::categorylinks ||
      (!upload && (scan.import_mode == 0 || links == nullptr)))
    return;
  // Decided once, at the table's first row: afterwards its columns are known.
  // An upload table of no known columns still counts its versions, as
  // records that know only their kind: no page's history depends on it.
  if (!positions.columns_known && !upload) {
    if (sql_schema_column_count(scan.schema, table_name) == 0 &&
        !adopt_known_layout(scan.schema, scan.reading, kind, table_name, values, n))
      return;
    positions.columns_known = true;
  }
  const uint64_t number = ++scan.rows_mapped[static_cast<int>(kind)];
  const row_view row(*scan.schema, table_name, values, n, positions, {scan.reading, number});
  std::string scratch;
  switch (kind) {
    case mw_table::none:
    case mw_table::categorylinks: break;
    case mw_table::image:
    case mw_table::oldimage:
    case mw_table::filearchive:
    case mw_table::filerevision: map_upload(store, links, *scan.files, row, kind); break;
    case mw_table::file: map_file(store, links != nullptr, *scan.files, row); break;
    case mw_table::image_comment_temp: {
      uint32_t comment = 0;
      if (row.id_at("imgcomment_description_id", 0, &comment))
        links->add_image_comment(text_or_empty(row, "imgcomment_name", scratch), comment);
      break;
    }
    case mw_table::page: map_page(store, row); break;
    case mw_table::revision: map_revision(store, *links, row); break;
    case mw_table::text: map_text(store, scan.reading, row); break;
    case mw_table::slots:
      map_pair(row, "slot_revision_id", "slot_content_id",
               [links](uint32_t rev, uint32_t content) { links->add_slot(rev, content); });
      break;
    // The first row of an id wins in each of these.
    case mw_table::actor: {
      uint32_t id = 0;
      if (row.id_at("actor_id", 0, &id))
        links->add_actor(*store, id, text_or_empty(row, "actor_name", scratch),
                         row.unsigned_at(row.index("actor_user"), 0));
      break;
    }
    case mw_table::comment: {
      uint32_t id = 0;
      if (row.id_at("comment_id", 0, &id))
        links->add_comment(*store, id, text_or_empty(row, "comment_text", scratch));
      break;
    }
    case mw_table::content: {
      uint32_t id = 0;
      content_address address{};
      if (row.id_at("content_id", 0, &id) && row.address_at("content_address", scratch, &address))
        links->add_content(id, address);
      break;
    }
    case mw_table::revision_actor_temp:
      map_pair(row, "revactor_rev", "revactor_actor",
               [links](uint32_t rev, uint32_t actor) { links->add_revision_actor(rev, actor); });
      break;
    case mw_table::redirect: {
      // rd_from is the redirect's page id.
      uint32_t from = 0;
      if (!row.id_at("rd_from", 0, &from)) break;
      std::string title, interwiki;
      const char *t = row.text_at(row.index("rd_title"), title);
      const char *iw = row.text_at(row.index("rd_interwiki"), interwiki);
      mw_store_add_redirect_target(store, from, row.signed_at(row.index("rd_namespace")), t, iw);
      break;
    }
    case mw_table::revision_comment_temp:
      map_pair(
          row, "revcomment_rev", "revcomment_comment_id",
          [links](uint32_t rev, uint32_t comment) { links->add_revision_comment(rev, comment); });
      break;
  }
}
