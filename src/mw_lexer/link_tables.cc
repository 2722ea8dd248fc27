// Rows of the tables the newer schemas keep users, comments, slots and text
// addresses in.
#include <cstdint>
#include <string_view>

#include "mw_lexer/link_tables.h"
#include "mw_store/store.h"

namespace {

// "tt:N" names text N of the dump; "tt:" with anything but a number in
// range names no text; any other address is an external store's.
content_address parse_address(std::string_view address) {
  if (address.substr(0, 3) != "tt:") return {0, content_kind::external};
  std::string_view digits = address.substr(3);
  if (digits.empty()) return {0, content_kind::unreadable_tt};
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {0, content_kind::unreadable_tt};
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return {0, content_kind::unreadable_tt};
  }
  return {static_cast<uint32_t>(value), content_kind::dump_text};
}

const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

}  // namespace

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
  has_content_rows_ = true;
  content_addresses_.add(content_id, parse_address(or_empty(address)));
}

void sql_links::add_revision_actor(uint32_t rev_id, uint32_t actor_id) {
  rev_actor_links_.add(rev_id, actor_id);
}

void sql_links::add_revision_comment(uint32_t rev_id, uint32_t comment_id) {
  rev_comment_links_.add(rev_id, comment_id);
}

void sql_links::add_slot(uint32_t rev_id, uint32_t content_id) {
  slot_contents_.add(rev_id, content_id);
}
