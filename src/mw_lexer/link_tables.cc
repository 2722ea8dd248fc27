// Rows of the tables the newer schemas keep users, comments, slots and text
// addresses in.
#include <cstdint>
#include <string_view>

#include "mw_lexer/decimal_id.h"
#include "mw_lexer/link_tables.h"
#include "mw_store/store.h"

namespace {

// A NULL column arrives as null; mapping it to "" lets the row still register its id, with an
// empty name, comment or address.
const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

}  // namespace

content_address parse_content_address(std::string_view address) {
  // An empty address also lands here: "tt:17" gives {17, dump_text}, while "" or any other prefix
  // gives external with text id 0.
  if (address.substr(0, 3) != "tt:") return {0, content_kind::external};
  uint32_t text_id = 0;
  if (!parse_decimal_id(address.substr(3), &text_id)) return {0, content_kind::unreadable_tt};
  return {text_id, content_kind::dump_text};
}

// Recording the revision count now confines finish's text pass to revisions this scan adds;
// records already in the store stay untouched.
sql_links::sql_links(const mw_store_t &store) : first_revision_(store.revisions.size()) {}

void sql_links::add_actor(mw_store_t &store, uint32_t actor_id, const char *name,
                          uint32_t user_id) {
  const uint32_t number = store.names.intern_number(or_empty(name));
  actor_names_.add(actor_id, number);
  mw_store_note_user_id(&store, number, user_id);
}

void sql_links::add_comment(mw_store_t &store, uint32_t comment_id, const char *text) {
  comment_texts_.add(comment_id, store.strings.keep(or_empty(text)));
}

void sql_links::add_content(uint32_t content_id, const char *address) {
  add_content(content_id, parse_content_address(or_empty(address)));
}

void sql_links::add_content(uint32_t content_id, content_address address) {
  // Any content row sets this, so resolve_text reads content ids through addresses even when the
  // dump declared no content table.
  has_content_rows_ = true;
  content_addresses_.add(content_id, address);
}

void sql_links::add_revision_actor(uint32_t rev_id, uint32_t actor_id) {
  rev_actor_links_.add(rev_id, actor_id);
}

void sql_links::add_revision_comment(uint32_t rev_id, uint32_t comment_id) {
  rev_comment_links_.add(rev_id, comment_id);
}

void sql_links::add_image_comment(const char *name, uint32_t comment_id) {
  // emplace leaves an existing entry in place, so the first row for a file name wins.
  image_comments_.emplace(or_empty(name), comment_id);
}

void sql_links::add_slot(uint32_t rev_id, uint32_t content_id) {
  slot_contents_.add(rev_id, content_id);
}
