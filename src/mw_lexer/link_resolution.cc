// Following a revision's links to its user, comment and text. A link to a
// row already read is followed as the revision is read, so that most
// revisions keep nothing but their record; the others wait for the end of
// the scan, when every table has been read.
#include "mw_lexer/link_tables.h"
#include "mw_store/store.h"

bool sql_links::resolve_user(mw_store_t &store, uint32_t position, uint32_t actor_id) {
  const uint32_t *name = actor_id ? actor_names_.find(actor_id) : nullptr;
  if (name == nullptr) return false;
  if (store.names.text(*name)[0] != '\0') store.revisions[position].user = *name;
  return true;
}

bool sql_links::resolve_comment(mw_store_t &store, uint32_t position, uint32_t comment_id) {
  const uint32_t *text = comment_id ? comment_texts_.find(comment_id) : nullptr;
  if (text == nullptr) return false;
  store.revisions[position].comment = *text;
  return true;
}

void sql_links::link_revision(mw_store_t &store, const revision_links &links) {
  const auto position = static_cast<uint32_t>(store.revisions.size() - 1);
  // A link of 0 may still be given by a temp table further on.
  if (!links.user_given && !resolve_user(store, position, links.actor_id))
    pending_users_.push_back({position, links.actor_id});
  if (!links.comment_given && !resolve_comment(store, position, links.comment_id))
    pending_comments_.push_back({position, links.comment_id});
}

bool sql_links::resolve_upload_user(mw_store_t &store, uint32_t position, uint32_t actor_id) {
  const uint32_t *name = actor_id ? actor_names_.find(actor_id) : nullptr;
  if (name == nullptr) return false;
  if (store.names.text(*name)[0] != '\0') store.uploads[position].user = *name;
  return true;
}

bool sql_links::resolve_upload_comment(mw_store_t &store, uint32_t position, uint32_t comment_id) {
  const uint32_t *text = comment_id ? comment_texts_.find(comment_id) : nullptr;
  if (text == nullptr) return false;
  store.uploads[position].comment = *text;
  return true;
}

void sql_links::link_upload(mw_store_t &store, const revision_links &links, bool by_name) {
  const auto position = static_cast<uint32_t>(store.uploads.size() - 1);
  if (!links.user_given && links.actor_id != 0 &&
      !resolve_upload_user(store, position, links.actor_id))
    pending_upload_users_.push_back({position, links.actor_id});
  if (!links.comment_given && (links.comment_id != 0 || by_name) &&
      !resolve_upload_comment(store, position, links.comment_id))
    pending_upload_comments_.push_back({position, links.comment_id});
}

// A text reached through the revision's slot: without a content table the
// slot's content id is the text id; with one, the content row's address
// says which text it is.
void sql_links::resolve_text(mw_store_t &store, mw_revision_t &rev, bool content_table) {
  rev.text = text_link::none;
  const uint32_t *content = slot_contents_.find(rev.rev_id);
  if (content == nullptr) return;
  if (!has_content_rows_ && !content_table) {
    rev.text = text_link::text_id;
    rev.text_id = *content;
    return;
  }
  const content_address *address = content_addresses_.find(*content);
  if (address != nullptr && address->kind == content_kind::dump_text) {
    rev.text = text_link::text_id;
    rev.text_id = address->text_id;
  }
  // An address that is not "tt:N" keeps the text in an external store,
  // outside the dump: counted like other texts that cannot be read.
  if (address != nullptr && address->kind == content_kind::external) ++store.undecoded_texts;
}

void sql_links::finish(mw_store_t &store, bool content_table) {
  for (const pending_link &p : pending_users_) {
    uint32_t actor = p.id;
    if (actor == 0) {
      const uint32_t *linked = rev_actor_links_.find(store.revisions[p.position].rev_id);
      actor = linked ? *linked : 0;
    }
    if (!resolve_user(store, p.position, actor) && actor != 0) ++store.unresolved_users;
  }
  for (const pending_link &p : pending_comments_) {
    uint32_t comment = p.id;
    if (comment == 0) {
      const uint32_t *linked = rev_comment_links_.find(store.revisions[p.position].rev_id);
      comment = linked ? *linked : 0;
    }
    if (!resolve_comment(store, p.position, comment) && comment != 0) ++store.unresolved_comments;
  }
  pending_users_.clear();
  pending_comments_.clear();
  // An upload whose actor or comment row is missing keeps the default user
  // or an empty summary.
  for (const pending_link &p : pending_upload_users_) resolve_upload_user(store, p.position, p.id);
  for (const pending_link &p : pending_upload_comments_) {
    uint32_t comment = p.id;
    if (comment == 0) {
      const auto linked =
          image_comments_.find(mw_store_upload_name(&store, store.uploads[p.position]));
      comment = linked != image_comments_.end() ? linked->second : 0;
    }
    resolve_upload_comment(store, p.position, comment);
  }
  pending_upload_users_.clear();
  pending_upload_comments_.clear();
  for (size_t i = first_revision_; i < store.revisions.size(); ++i) {
    mw_revision_t &rev = store.revisions[i];
    if (rev.text == text_link::slot) {
      resolve_text(store, rev, content_table);
    } else if (rev.text == text_link::text_id && !slot_contents_.empty() &&
               !mw_store_has_text(&store, rev.text_id)) {
      // A text id the text table lacks may be a revision id whose slot
      // names the text.
      if (const uint32_t *content = slot_contents_.find(rev.text_id)) rev.text_id = *content;
    }
  }
}
