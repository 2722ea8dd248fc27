// Page and revision records, and the order of a history's revisions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

#include "mw_store/store.h"
#include "platform/platform.h"

namespace {

// The text cut to `limit` bytes, as a fixed field of limit + 1 bytes would
// hold it.
std::string_view cut(const char *text, size_t limit) {
  // strnlen stops at limit, so the view never reaches past the cut and needs no terminator within
  // it: with limit 3, "Main" gives "Mai", while "Up" stays "Up".
  return std::string_view(text, strnlen(text, limit));
}

// Appends a record and notes it in its index; if the index cannot take it
// the record goes again, so the two never disagree.
template <typename Record>
void append_indexed(growable_array<Record> &records, id_index &index, const Record &record,
                    uint32_t id) {
  // The record goes in first, at position size() - 1, which is the position id_index::add takes
  // note of; the two counts stay equal only because every add to one is an add to the other.
  records.push_back(record);
  try {
    index.add(id);
  } catch (...) {
    // If push_back itself threw, nothing was added and the index was never touched; only an index
    // failure needs this undo.
    records.pop_back();
    throw;
  }
}

}  // namespace

int mw_store_add_page(mw_store_t *store, uint32_t page_id, int32_t namespace_id,
                      const char *title) {
  if (store == nullptr || title == nullptr) return -1;
  // The title is cut to kMaxTitleBytes before it is copied, so the stored page never holds a
  // longer title.
  const mw_page_t page{page_id, namespace_id, store->strings.copy(cut(title, kMaxTitleBytes))};
  append_indexed(store->pages, store->page_index, page, page_id);
  return 0;
}

int mw_store_add_revision(mw_store_t *store, uint32_t rev_id, uint32_t page_id, uint32_t text_id,
                          const char *timestamp, const char *user, const char *comment) {
  if (store == nullptr) return -1;
  mw_revision_t rev{};
  rev.rev_id = rev_id;
  rev.page_id = page_id;
  rev.text_id = text_id;
  // A null timestamp packs as empty text, which is not 14 digits, so it is kept in the arena and
  // unpacks as "".
  rev.time = pack_time(store->strings, timestamp != nullptr ? timestamp : "");
  // An absent or empty user is stored as kDefaultUser; rev.user is the number names gives back,
  // later used as an index into user_ids.
  rev.user = store->names.intern_number((user != nullptr && user[0] != '\0') ? user : kDefaultUser);
  // A null comment leaves rev.comment as rev{} set it.
  if (comment != nullptr) rev.comment = store->strings.keep(comment);
  // Revisions have no id index, so a repeated rev_id stays until mw_store_drop_repeated_rows; a
  // failed push_back throws std::bad_alloc out of here.
  store->revisions.push_back(rev);
  return 0;
}

const char *mw_store_user(const mw_store_t *store, const mw_revision_t &rev) {
  return store != nullptr ? store->names.text(rev.user) : nullptr;
}

void mw_store_mark_redirect(mw_store_t *store, uint32_t page_id) {
  if (store != nullptr) store->redirect_pages.insert(page_id);
}

void mw_store_add_redirect_target(mw_store_t *store, uint32_t page_id, int32_t namespace_id,
                                  const char *title, const char *interwiki) {
  // The first target added for a page wins; later ones for the same page are ignored.
  if (store == nullptr || store->redirect_targets.count(page_id) != 0) return;
  mw_redirect_t target;
  target.namespace_id = namespace_id;
  target.title = store->strings.keep(title != nullptr ? title : "");
  target.interwiki = store->strings.keep(interwiki != nullptr ? interwiki : "");
  store->redirect_targets.emplace(page_id, target);
}

const mw_redirect_t *mw_store_redirect(const mw_store_t *store, uint32_t page_id) {
  // A target is returned only for a page also marked as a redirect, whichever of the two calls
  // came first.
  if (store == nullptr || store->redirect_pages.count(page_id) == 0) return nullptr;
  auto found = store->redirect_targets.find(page_id);
  return found != store->redirect_targets.end() ? &found->second : nullptr;
}

void mw_store_note_user_id(mw_store_t *store, uint32_t name, uint32_t user_id) {
  if (store == nullptr || user_id == 0) return;
  // New slots are filled with 0, which reads as "no id"; names that never got an id cost nothing
  // past the highest one seen.
  if (store->user_ids.size() <= name) store->user_ids.resize(size_t{name} + 1, 0);
  // The first nonzero id noted for a name wins.
  if (store->user_ids[name] == 0) store->user_ids[name] = user_id;
}

uint32_t mw_store_user_id(const mw_store_t *store, const mw_revision_t &rev) {
  if (store == nullptr || rev.user >= store->user_ids.size()) return 0;
  return store->user_ids[rev.user];
}

const char *mw_store_comment(const mw_store_t *store, const mw_revision_t &rev) {
  return store != nullptr ? store->strings.at(rev.comment) : nullptr;
}

timestamp_text mw_store_timestamp(const mw_store_t *store, const mw_revision_t &rev) {
  return store != nullptr ? unpack_time(store->strings, rev.time) : timestamp_text{};
}

const mw_page_t *mw_store_get_page(const mw_store_t *store, uint32_t page_id) {
  if (store == nullptr) return nullptr;
  const size_t at =
      store->page_index.find(page_id, [store](size_t i) { return store->pages[i].page_id; });
  return at == id_index::npos ? nullptr : &store->pages[at];
}

int rev_compare(const mw_store_t *store, const mw_revision_t &a, const mw_revision_t &b) {
  // Times first (14-digit ones by number, others as text), then rev_id; 0 only when both match.
  if (const int d = time_compare(store->strings, a.time, b.time); d != 0) return d;
  if (a.rev_id != b.rev_id) return a.rev_id < b.rev_id ? -1 : 1;
  return 0;
}

std::vector<uint32_t> mw_store_revision_order(const mw_store_t &store) {
  std::vector<uint32_t> order(store.revisions.size());
  std::iota(order.begin(), order.end(), uint32_t{0});
  // Zero or one revision needs no sorting.
  if (order.size() < 2) return order;
  // The keys are sorted with their positions, which break the ties: the
  // stable order of rev_compare, from comparisons that read one compact
  // array rather than records wherever they lie.
  struct sort_key {
    packed_time time;
    uint32_t rev_id;
    uint32_t position;
  };
  std::vector<sort_key> keys(order.size());
  for (uint32_t i = 0; i < keys.size(); ++i)
    keys[i] = {store.revisions[i].time, store.revisions[i].rev_id, i};
  std::sort(keys.begin(), keys.end(), [&store](const sort_key &a, const sort_key &b) {
    if (const int d = time_compare(store.strings, a.time, b.time); d != 0) return d < 0;
    if (a.rev_id != b.rev_id) return a.rev_id < b.rev_id;
    // The position makes every key distinct, so std::sort, which is not stable, gives the stable
    // order: two revisions with the same time and rev_id at positions 4 and 9 come out 4, then 9.
    return a.position < b.position;
  });
  // order[i] is the position in store.revisions of the i-th revision in that order.
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].position;
  return order;
}
