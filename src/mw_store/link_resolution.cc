// From MediaWiki 1.31 on, a revision row names its user and comment by id:
// rev_actor and rev_comment_id, or (while those migrations ran) rows of
// revision_actor_temp and revision_comment_temp; its text by a slot's
// content row. The tables may come after the revisions in the dump, so the
// links are followed once the scan is done.
#include "mw_store/store.h"

namespace {

// The id a revision links to: its own column, else its temp-table row.
uint32_t linked_id(uint32_t own, const id_table<uint32_t> &temp, uint32_t rev_id) {
  if (own != 0) return own;
  const uint32_t *linked = temp.find(rev_id);
  return linked ? *linked : 0;
}

}  // namespace

void mw_store_resolve_links(mw_store_t *store) {
  if (store == nullptr) return;
  for (mw_revision_t &rev : store->revisions) {
    if (!rev.user_given) {
      uint32_t actor = linked_id(rev.actor_id, store->rev_actor_links, rev.rev_id);
      const char *const *name = actor ? store->actor_names.find(actor) : nullptr;
      if (name != nullptr && (*name)[0] != '\0') rev.user = stored_text(*name);
      if (actor != 0 && name == nullptr) ++store->unresolved_users;
    }
    // A content row whose address is not "tt:N" keeps its text in an
    // external store, outside the dump: counted like other texts that
    // cannot be read.
    if (rev.text_via_slot && store->has_content_table) {
      const mw_slot_t *slot = mw_store_get_slot(store, rev.rev_id);
      const content_address *address =
          slot ? store->content_addresses.find(slot->content_id) : nullptr;
      if (address != nullptr && address->kind == content_kind::external)
        ++store->undecoded_texts;
    }
    if (!rev.comment_given) {
      uint32_t id = linked_id(rev.comment_id, store->rev_comment_links, rev.rev_id);
      const char *const *text = id ? store->comment_texts.find(id) : nullptr;
      if (text != nullptr) rev.comment = stored_text(*text);
      if (id != 0 && text == nullptr) ++store->unresolved_comments;
    }
  }
}
