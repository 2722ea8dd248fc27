// Page, revision, slot and category-link records, and the revision order.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "mw_store/store.h"
#include "platform/platform.h"

namespace {

constexpr char kDefaultUser[] = "MediaWiki User";

// The text cut to `limit` bytes, as a fixed field of limit + 1 bytes would
// hold it.
std::string_view cut(const char *text, size_t limit) {
  return std::string_view(text, strnlen(text, limit));
}

// Appends a record and notes it in its index; if the index cannot take it
// the record goes again, so the two never disagree.
template <typename Record>
void append_indexed(growable_array<Record> &records, id_index &index, const Record &record,
                    uint32_t id) {
  records.push_back(record);
  try {
    index.add(id);
  } catch (...) {
    records.pop_back();
    throw;
  }
}

}  // namespace

int mw_store_add_page(mw_store_t *store, uint32_t page_id, int32_t namespace_id,
                      const char *title, uint32_t latest_rev_id) {
  if (store == nullptr || title == nullptr) return -1;
  const mw_page_t page{page_id, namespace_id, latest_rev_id,
                       store->strings.copy(cut(title, kMaxTitleBytes))};
  append_indexed(store->pages, store->page_index, page, page_id);
  return 0;
}

int mw_store_add_revision(mw_store_t *store, uint32_t rev_id, uint32_t page_id,
                          uint32_t text_id, const char *timestamp,
                          const char *user, const char *comment) {
  if (store == nullptr) return -1;
  mw_revision_t rev{};
  rev.rev_id = rev_id;
  rev.page_id = page_id;
  rev.text_id = text_id;
  if (timestamp != nullptr)
    copy_cut(rev.timestamp, sizeof rev.timestamp, timestamp);
  rev.user = stored_text(
      store->names.intern((user != nullptr && user[0] != '\0') ? user : kDefaultUser));
  if (comment != nullptr && comment[0] != '\0')
    rev.comment = stored_text(store->strings.copy(comment));
  store->revisions.push_back(rev);
  return 0;
}

int mw_store_add_slot(mw_store_t *store, uint32_t rev_id, uint32_t content_id) {
  if (store == nullptr) return -1;
  append_indexed(store->slots, store->slot_index, mw_slot_t{rev_id, content_id}, rev_id);
  return 0;
}

int mw_store_add_categorylink(mw_store_t *store, uint32_t page_id,
                              const char *category) {
  if (store == nullptr || category == nullptr) return -1;
  store->categorylinks.push_back(
      {page_id, store->names.intern_number(cut(category, kMaxTitleBytes))});
  return 0;
}

const char *mw_store_category(const mw_store_t *store, const mw_categorylink_t &link) {
  return store->names.text(link.category);
}

const mw_page_t *mw_store_get_page(const mw_store_t *store, uint32_t page_id) {
  if (store == nullptr) return nullptr;
  const size_t at = store->page_index.find(
      page_id, [store](size_t i) { return store->pages[i].page_id; });
  return at == id_index::npos ? nullptr : &store->pages[at];
}

const mw_slot_t *mw_store_get_slot(const mw_store_t *store, uint32_t rev_id) {
  if (store == nullptr) return nullptr;
  const size_t at = store->slot_index.find(
      rev_id, [store](size_t i) { return store->slots[i].rev_id; });
  return at == id_index::npos ? nullptr : &store->slots[at];
}

int rev_compare(const mw_revision_t &a, const mw_revision_t &b) {
  int d = strcmp(a.timestamp, b.timestamp);
  if (d != 0) return d;
  if (a.rev_id != b.rev_id) return a.rev_id < b.rev_id ? -1 : 1;
  return 0;
}

void mw_store_sort_revisions(mw_store_t *store) {
  if (store == nullptr || store->revisions.size() < 2) return;
  // Stable, so a revision row given twice keeps the dump's order.
  std::stable_sort(store->revisions.begin(), store->revisions.end(),
                   [](const mw_revision_t &a, const mw_revision_t &b) {
                     return rev_compare(a, b) < 0;
                   });
}
