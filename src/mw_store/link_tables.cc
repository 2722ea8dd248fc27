// Rows of the tables the newer schemas keep users, comments and text
// addresses in, held until the links are followed after the scan.
#include <cstdint>
#include <string_view>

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

int mw_store_add_actor(mw_store_t *store, uint32_t actor_id, const char *name) {
  if (store == nullptr) return -1;
  store->actor_names.add(actor_id, store->names.intern(or_empty(name)));
  return 0;
}

int mw_store_add_comment(mw_store_t *store, uint32_t comment_id, const char *text) {
  if (store == nullptr) return -1;
  store->comment_texts.add(comment_id, store->strings.copy(or_empty(text)));
  return 0;
}

int mw_store_add_content(mw_store_t *store, uint32_t content_id, const char *address) {
  if (store == nullptr) return -1;
  store->content_addresses.add(content_id, parse_address(or_empty(address)));
  return 0;
}

int mw_store_add_revision_actor(mw_store_t *store, uint32_t rev_id, uint32_t actor_id) {
  if (store == nullptr) return -1;
  store->rev_actor_links.add(rev_id, actor_id);
  return 0;
}

int mw_store_add_revision_comment(mw_store_t *store, uint32_t rev_id, uint32_t comment_id) {
  if (store == nullptr) return -1;
  store->rev_comment_links.add(rev_id, comment_id);
  return 0;
}
