// The links of the schemas that keep users, comments and texts in tables of
// their own: from MediaWiki 1.31 on a revision row names its user and
// comment by id (rev_actor and rev_comment_id, or rows of
// revision_actor_temp and revision_comment_temp while those migrations
// ran); from 1.32 on it reaches its text through its slot, whose content
// row gives the text's address.
//
// The reader holds these tables for the length of one scan and resolves
// each revision's links into its store record: at once where the linked
// row is already known, at the end of the scan for the rest, since the
// tables may come in any order. The first row of an id wins either way.
// The store is left with revisions whose user, comment and text id are
// final.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mw_store/growable_array.h"
#include "mw_store/id_index.h"

struct mw_store_t;
struct mw_revision_t;

// What a content row's address says about the text: "tt:N" is text N of
// this dump; any other address keeps it in an external store.
enum class content_kind : uint8_t {
  dump_text,      // "tt:N", N in range
  unreadable_tt,  // "tt:" and no usable number
  external,       // anything else
};

struct content_address {
  uint32_t text_id;  // with dump_text
  content_kind kind;
};

// "tt:N" names text N of the dump; "tt:" with anything but a number in
// range names no text; any other address is an external store's.
content_address parse_content_address(std::string_view address);

// What a revision row (or an upload row) says of its user and comment
// beyond their text.
struct revision_links {
  uint32_t actor_id = 0;       // rev_actor (0: none)
  uint32_t comment_id = 0;     // rev_comment_id (0: none)
  bool user_given = false;     // the row itself named a user
  bool comment_given = false;  // the row itself had a comment
};

class sql_links {
 public:
  // Where the scan starts in the store's revisions.
  explicit sql_links(const mw_store_t &store);

  // Rows of the link tables. Each copies what it is given (null counts as
  // ""); names and comments go to the store's pool and arena. Allocation
  // failure throws std::bad_alloc.
  // user_id: actor_user, 0 for an IP editor or an imported user.
  void add_actor(mw_store_t &store, uint32_t actor_id, const char *name, uint32_t user_id = 0);
  void add_comment(mw_store_t &store, uint32_t comment_id, const char *text);
  void add_content(uint32_t content_id, const char *address);
  void add_content(uint32_t content_id, content_address address);
  void add_revision_actor(uint32_t rev_id, uint32_t actor_id);
  void add_revision_comment(uint32_t rev_id, uint32_t comment_id);
  void add_slot(uint32_t rev_id, uint32_t content_id);
  // An image_comment_temp row: the summary of the current version of the
  // file of that name.
  void add_image_comment(const char *name, uint32_t comment_id);

  // The revision just added to the store (its last record) carries these
  // links: fills its user and comment now if their rows are known, or
  // keeps the links until finish.
  void link_revision(mw_store_t &store, const revision_links &links);

  // The same for the upload just added to the store (its last upload
  // record). A link of 0 names nothing, but for an image row (by_name)
  // whose summary image_comment_temp may give under the file's name.
  void link_upload(mw_store_t &store, const revision_links &links, bool by_name = false);

  // At the end of the scan: follows the links that are left, and the text
  // links, for every revision added since this object was made; counts the
  // links that lead to no row (unresolved_users, unresolved_comments) and
  // the texts kept outside the dump (undecoded_texts). content_table: the
  // dump declares a content table, so content ids are not text ids.
  void finish(mw_store_t &store, bool content_table);

 private:
  struct pending_link {
    uint32_t position;  // in the store's revisions
    uint32_t id;        // the row's own link (0: look in the temp table)
  };

  bool resolve_user(mw_store_t &store, uint32_t position, uint32_t actor_id);
  bool resolve_comment(mw_store_t &store, uint32_t position, uint32_t comment_id);
  void resolve_text(mw_store_t &store, mw_revision_t &rev, bool content_table);
  bool resolve_upload_user(mw_store_t &store, uint32_t position, uint32_t actor_id);
  bool resolve_upload_comment(mw_store_t &store, uint32_t position, uint32_t comment_id);

  size_t first_revision_;
  bool has_content_rows_ = false;
  id_table<uint32_t> actor_names_;    // name numbers in the store's pool
  id_table<uint32_t> comment_texts_;  // references into the store's arena
  id_table<content_address> content_addresses_;
  id_table<uint32_t> rev_actor_links_;    // rev -> actor
  id_table<uint32_t> rev_comment_links_;  // rev -> comment
  id_table<uint32_t> slot_contents_;      // rev -> content
  growable_array<pending_link> pending_users_;
  growable_array<pending_link> pending_comments_;
  // The same for upload records, by their positions in the store's uploads.
  growable_array<pending_link> pending_upload_users_;
  growable_array<pending_link> pending_upload_comments_;
  // image_comment_temp: file name -> comment id.
  std::unordered_map<std::string, uint32_t> image_comments_;
};
