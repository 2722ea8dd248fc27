// The in-memory model of one dump for the length of one call: metadata, row
// counters, the record tables and the text spool. A reader fills it; from
// then on it is only read (the plan, the writers, the verification), and
// what the readers need for themselves (the tables a dump declares, how
// its reading ended) stays with them.
//
// Every operation accepts a null store and answers it with -1 or null.
// Record pointers stay valid only until the next add to the same table.
// Allocation failure throws std::bad_alloc; the exported functions turn it
// into a failure message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_store/growable_array.h"
#include "mw_store/id_index.h"
#include "mw_store/packed_time.h"
#include "mw_store/text_arena.h"
#include "mw_store/uploads.h"
#include "platform/unique_fd.h"

// Who made a revision or an upload whose row names nobody.
inline constexpr char kDefaultUser[] = "MediaWiki User";

// Titles are cut to this many bytes.
inline constexpr size_t kMaxTitleBytes = 255;

// Records are kept small: a wiki of a million pages and revisions holds
// millions of them. Their texts live in the store's arena and pool.
struct mw_page_t {
  uint32_t page_id;
  int32_t namespace_id;
  const char *title;  // cut to kMaxTitleBytes; valid with the store
};

// How a revision reaches its text.
enum class text_link : uint8_t {
  text_id,  // the text filed under text_id
  none,     // no text of this dump
  // Only while the SQL reader reads: through the revision's slot, which
  // it follows to a text id (or none) before it ends.
  slot,
};

struct mw_revision_t {
  uint32_t rev_id;
  uint32_t page_id;
  uint32_t text_id;
  // Set by mw_store_add_revision:
  uint32_t user;     // number in the store's pool of names; never empty
  uint32_t comment;  // reference into the store's arena; 0: empty
  packed_time time;
  text_link text = text_link::text_id;
  // What revision deletion hid (rev_deleted): 1 the text, 2 the comment,
  // 4 the user, 8 hidden from administrators too; and, in a bit
  // rev_deleted never uses, kMinorEdit (rev_minor_edit, <minor/>), kept
  // here so that a record stays this small.
  uint8_t deleted = 0;
};

// A million-revision wiki holds millions of these.
static_assert(sizeof(mw_revision_t) == 28);

inline constexpr uint8_t kDeletedText = 1;
inline constexpr uint8_t kDeletedComment = 2;
inline constexpr uint8_t kDeletedUser = 4;
inline constexpr uint8_t kMinorEdit = 0x10;

// Where a redirect page points: the target's namespace and title as the
// dump stores titles (underscores), and the interwiki prefix of a target
// on another wiki ("" for this wiki's). Texts are references into the
// store's arena.
struct mw_redirect_t {
  int32_t namespace_id = 0;
  uint32_t title = 0;
  uint32_t interwiki = 0;
};

// Where a text lies in the spool. Offset and length take 48 bits each
// (texts of 4 GiB and more keep their length; a spool may grow to 256 TiB),
// kept in 16- and 32-bit parts so that an entry takes 16 bytes.
struct mw_text_ref_t {
  static constexpr uint64_t kLimit = uint64_t{1} << 48;

  uint32_t text_id;
  uint16_t offset_high, length_high;
  uint32_t offset_low, length_low;

  static mw_text_ref_t of(uint32_t text_id, uint64_t offset, uint64_t length) {
    return {text_id, static_cast<uint16_t>(offset >> 32), static_cast<uint16_t>(length >> 32),
            static_cast<uint32_t>(offset), static_cast<uint32_t>(length)};
  }
  uint64_t spool_offset() const { return uint64_t{offset_high} << 32 | offset_low; }
  uint64_t length() const { return uint64_t{length_high} << 32 | length_low; }
};
static_assert(sizeof(mw_text_ref_t) == 16);

// Where an export's contents of one upload version were decoded to in the
// spool (the stretch's text_id is the version's position in the store's
// uploads), and whether they proved to be the version's bytes.
struct mw_upload_contents_t {
  mw_text_ref_t stretch;
  upload_fault fault;
};

struct FileCloser {
  void operator()(FILE *f) const { fclose(f); }
};
using unique_file = std::unique_ptr<FILE, FileCloser>;

struct mw_store_t {
  std::string work_dir;  // empty: no spool until a text arrives

  text_arena strings;  // titles, comments and odd timestamps
  text_pool names;     // user names, each once
  // The wiki's user id of each name of the pool, by its number; 0 where
  // the dump does not say (an IP editor, a user of another wiki).
  std::vector<uint32_t> user_ids;

  growable_array<mw_page_t> pages;
  growable_array<mw_revision_t> revisions;
  growable_array<mw_upload_t> uploads;
  std::string text_path;  // set once a spool has been created
  unique_file text_file;
  unique_fd spool_dir;  // work_dir, opened without following a link
  std::string spool_name;
  uint64_t spool_end = 0;  // bytes written to the spool so far
  growable_array<mw_text_ref_t> texts;
  // The text being appended to, between mw_store_begin_text and
  // mw_store_end_text: its id and where it starts in the spool.
  bool text_open = false;
  uint32_t open_text_id = 0;
  uint64_t open_text_offset = 0;
  // Upload contents: the stretches filed, by ascending upload position,
  // and the one being written, between mw_store_begin_contents and
  // mw_store_end_contents.
  growable_array<mw_upload_contents_t> upload_contents;
  bool contents_open = false;
  uint64_t open_contents_offset = 0;

  char generator[128] = {};
  char mediawiki_version[64] = {};
  char dump_timestamp[64] = {};
  // The wiki's database name: mysqldump's "Database:" header, or the
  // export's siteinfo dbname; "" when the dump does not say.
  char wiki_name[128] = {};
  uint64_t file_size = 0;
  uint64_t rows_page = 0;
  uint64_t rows_revision = 0;
  uint64_t rows_text = 0;
  uint64_t rows_slots = 0;
  uint64_t rows_categorylinks = 0;

  // Texts that were stored as they came because they could not be decoded
  // (external storage, serialized objects, broken compression).
  uint64_t undecoded_texts = 0;
  // Revisions whose user or comment is named by a link to an actor or
  // comment row that the dump does not hold.
  uint64_t unresolved_users = 0;
  uint64_t unresolved_comments = 0;

  // Redirects: the pages the page table marks as redirects
  // (page_is_redirect, or an export's <redirect/>), and the targets the
  // redirect table (or the export) names, by page id. A page is a redirect
  // to a target only when it is in both: the redirect table may keep a row
  // of a page that is no longer one.
  std::unordered_set<uint32_t> redirect_pages;
  std::unordered_map<uint32_t, mw_redirect_t> redirect_targets;

  // id -> position of the first record added under that id.
  id_index page_index;
  id_index text_index;
};

// Creates a store. With a non-empty work_dir the directory is created (with
// its parents) and the spool opened in it at once; a failure to do so shows
// up at the first added text. Null only when memory runs out.
mw_store_t *mw_store_create(const char *work_dir);
// Removes the text spools in work_dir that no living store holds: those of
// a process killed before it could remove its own.
void mw_store_remove_dead_spools(const char *work_dir);

// Closes and deletes the spool and releases everything. Null is a no-op.
void mw_store_destroy(mw_store_t *store);

struct StoreDeleter {
  void operator()(mw_store_t *s) const { mw_store_destroy(s); }
};
using unique_store = std::unique_ptr<mw_store_t, StoreDeleter>;

// Records. Each copies what it is given; 0, or -1 for a null store (and a
// null title).
int mw_store_add_page(mw_store_t *store, uint32_t page_id, int32_t namespace_id, const char *title);
// Null or empty user becomes "MediaWiki User", null comment "".
int mw_store_add_revision(mw_store_t *store, uint32_t rev_id, uint32_t page_id, uint32_t text_id,
                          const char *timestamp, const char *user, const char *comment);

// The first page added with page_id, or null. Valid until the next add.
const mw_page_t *mw_store_get_page(const mw_store_t *store, uint32_t page_id);

// A revision's fields that live outside its record. The user and comment
// are valid with the store (null for a null store); the timestamp is a
// copy (empty for a null store).
const char *mw_store_user(const mw_store_t *store, const mw_revision_t &rev);
const char *mw_store_comment(const mw_store_t *store, const mw_revision_t &rev);
timestamp_text mw_store_timestamp(const mw_store_t *store, const mw_revision_t &rev);

// Redirects. Each copies what it is given; the first target of a page
// stays. Null store: nothing. The target of a page that is a redirect, or
// null.
void mw_store_mark_redirect(mw_store_t *store, uint32_t page_id);
void mw_store_add_redirect_target(mw_store_t *store, uint32_t page_id, int32_t namespace_id,
                                  const char *title, const char *interwiki);
const mw_redirect_t *mw_store_redirect(const mw_store_t *store, uint32_t page_id);

// The wiki's user id of the user name numbered name in the store's pool:
// the first non-zero id noted stays. A null store or a zero id is ignored.
void mw_store_note_user_id(mw_store_t *store, uint32_t name, uint32_t user_id);
// The user id of a revision's user; 0 when not known (or a null store).
uint32_t mw_store_user_id(const mw_store_t *store, const mw_revision_t &rev);

// The order of a history's commits: by timestamp text (bytewise), then by
// ascending id. <0, 0 or >0.
int rev_compare(const mw_store_t *store, const mw_revision_t &a, const mw_revision_t &b);
// The positions of the store's revisions in that order; revisions equal in
// both keys (a row the dump gives twice) keep the order they were added
// in. The store stays as it is.
std::vector<uint32_t> mw_store_revision_order(const mw_store_t &store);

// Uploads. Adds a record of fields (copied); 0, or -1 for a null store.
int mw_store_add_upload(mw_store_t *store, const upload_fields &fields);
// An upload's fields that live outside its record, valid with the store
// ("" for a null store; the timestamp a copy, empty for a null store).
const char *mw_store_upload_name(const mw_store_t *store, const mw_upload_t &upload);
const char *mw_store_upload_archive(const mw_store_t *store, const mw_upload_t &upload);
const char *mw_store_upload_sha1(const mw_store_t *store, const mw_upload_t &upload);
const char *mw_store_upload_user(const mw_store_t *store, const mw_upload_t &upload);
const char *mw_store_upload_comment(const mw_store_t *store, const mw_upload_t &upload);
timestamp_text mw_store_upload_timestamp(const mw_store_t *store, const mw_upload_t &upload);
// A version as messages name it: "Name.ext (version of 20230303100000)",
// "(deleted version of ...)" for one of a deleted file.
std::string mw_store_upload_shown(const mw_store_t &store, const mw_upload_t &upload);
// When a deleted version's file was deleted; empty when the dump does not
// say, and for the versions of files not deleted.
timestamp_text mw_store_upload_deleted_timestamp(const mw_store_t *store,
                                                 const mw_upload_t &upload);
// The versions the store holds by kind, and their bytes.
upload_tally mw_store_upload_tally(const mw_store_t &store);

// Upload contents: an export's decoded bytes of one upload version, written
// to the spool beside the texts but filed under the version, not as a
// text. Begin them (which ends nothing: a text must not be open), append
// each piece as it is decoded, end them, which gives where they lie
// (text_id 0); once the version's record is added, file them under its
// position with the verdict of their check. Each returns 0, or -1 for a
// null store, a spool that cannot be opened or written, an open text
// (begin), nothing begun (append, end), or a position of no record or not
// after the last one filed (file).
int mw_store_begin_contents(mw_store_t *store);
int mw_store_append_contents(mw_store_t *store, const void *bytes, uint64_t len);
int mw_store_end_contents(mw_store_t *store, mw_text_ref_t *stretch);
int mw_store_file_contents(mw_store_t *store, uint32_t upload, const mw_text_ref_t &stretch,
                           upload_fault fault);

// Where the bytes of every upload version lie, by position: the spool's
// path and stretch for a version whose filed contents passed their check;
// an empty path for the others, those that failed it also listed in
// *problems (when non-null) with the reason, in order. The spool is
// flushed first, so that the stretches can be read through the path. 0, or
// -1 for a null store or bytes that could not be flushed.
int mw_store_upload_bytes(mw_store_t *store, std::vector<upload_bytes> *bytes,
                          std::vector<upload_problem> *problems);

// Text spool. Appends len bytes (bytes may be null when len is 0) under
// text_id, opening a spool first when none is open. 0, or -1 when the spool
// cannot be opened or written.
int mw_store_add_text(mw_store_t *store, uint32_t text_id, const void *bytes, uint64_t len);

// The same for a text that arrives in pieces, so that it never has to be
// held whole: begin it, append each piece as it comes, end it. One text is
// open at a time; beginning another ends the open one. A text is filed (and
// found by its id) only once it is ended. Each returns 0, or -1 for a null
// store, a spool that cannot be opened or written, or (append and end) no
// open text.
int mw_store_begin_text(mw_store_t *store, uint32_t text_id);
int mw_store_append_text(mw_store_t *store, const void *bytes, uint64_t len);
int mw_store_end_text(mw_store_t *store);

struct FreeDeleter {
  void operator()(char *p) const { free(p); }
};
using text_buffer = std::unique_ptr<char, FreeDeleter>;

// Reads back the text filed under id. The buffer holds the bytes and a
// NUL; *out_len (when non-null) their count. Null when nothing is found,
// with *out_len 0. Reading leaves the spool's writing where it was, so
// texts may be read between the pieces of one being added.
text_buffer mw_store_read_text(const mw_store_t *store, uint32_t id, uint64_t *out_len);

// Reads back the text at position of store->texts, whatever its id; as
// mw_store_read_text otherwise.
text_buffer mw_store_read_text_entry(const mw_store_t *store, size_t position, uint64_t *out_len);

// Whether a text is filed under id.
bool mw_store_has_text(const mw_store_t *store, uint32_t id);

// Reads the text of a revision, the way its text link says.
text_buffer mw_store_read_revision_text(const mw_store_t *store, const mw_revision_t &rev,
                                        uint64_t *out_len);

// Whether mw_store_read_revision_text would find a text, without reading it.
bool mw_store_has_revision_text(const mw_store_t *store, const mw_revision_t &rev);

// Rows a dump gives more than once under one id. Those alike in every
// field (the same database dumped twice) are kept once: the later pages
// and revisions leave the store, and texts of one id and the same bytes
// are read as one. Rows of one id that differ, a revision id on two pages
// among them, cannot both be right: the message names the id and both
// rows. Upload versions, which have no id, are told apart by their kind,
// name, time and archive name or storage key, and are kept once or refused
// alike. "" when every id is held once or only by repeats; the counts of
// pages, revisions and upload versions (uploads_dropped may be null) left
// out go to the counters.
std::string mw_store_drop_repeated_rows(mw_store_t *store, uint64_t *pages_dropped,
                                        uint64_t *revisions_dropped,
                                        uint64_t *uploads_dropped = nullptr);

// Flushes the spool; -1 when its bytes could not all be written.
int mw_store_flush_texts(mw_store_t *store);

// Opens (or re-opens) the spool in work_dir under a fresh name. 0 or -1.
int store_open_spool(mw_store_t *store);
// Opens the spool when none is open yet (in "." when the store has no
// work directory). 0 or -1.
int store_ensure_spool(mw_store_t *store);
// Writes len bytes at the spool's end. 0, or -1 when they could not all be
// written.
int store_write_spool(mw_store_t *store, const void *bytes, uint64_t len);
