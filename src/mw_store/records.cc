// Page, revision and category-link records, and the revision order.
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

// A MediaWiki timestamp is 14 digits; those become their number, anything
// else a copy of the text as a fixed field of 16 bytes would hold it.
constexpr size_t kTimestampDigits = 14;

packed_time pack_time(text_arena &arena, const char *timestamp) {
  const std::string_view text = cut(timestamp, sizeof(timestamp_text::text) - 1);
  if (text.size() == kTimestampDigits &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    uint64_t number = 0;
    for (char c : text) number = number * 10 + static_cast<uint64_t>(c - '0');
    return packed_time::of(number);
  }
  return packed_time::of(packed_time::kKeptTextBit | arena.keep(text));
}

timestamp_text unpack_time(const text_arena &arena, packed_time packed) {
  timestamp_text out{};
  if (packed.keeps_text()) {
    copy_cut(out.text, sizeof out.text, arena.at(static_cast<uint32_t>(packed.bits())));
    return out;
  }
  uint64_t value = packed.bits();
  for (size_t i = kTimestampDigits; i-- > 0; value /= 10)
    out.text[i] = static_cast<char>('0' + value % 10);
  return out;
}

}  // namespace

int mw_store_add_page(mw_store_t *store, uint32_t page_id, int32_t namespace_id, const char *title,
                      uint32_t latest_rev_id) {
  if (store == nullptr || title == nullptr) return -1;
  const mw_page_t page{page_id, namespace_id, latest_rev_id,
                       store->strings.copy(cut(title, kMaxTitleBytes))};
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
  rev.time = pack_time(store->strings, timestamp != nullptr ? timestamp : "");
  rev.user = store->names.intern_number((user != nullptr && user[0] != '\0') ? user : kDefaultUser);
  if (comment != nullptr) rev.comment = store->strings.keep(comment);
  store->revisions.push_back(rev);
  return 0;
}

const char *mw_store_user(const mw_store_t *store, const mw_revision_t &rev) {
  return store != nullptr ? store->names.text(rev.user) : nullptr;
}

const char *mw_store_comment(const mw_store_t *store, const mw_revision_t &rev) {
  return store != nullptr ? store->strings.at(rev.comment) : nullptr;
}

timestamp_text mw_store_timestamp(const mw_store_t *store, const mw_revision_t &rev) {
  return store != nullptr ? unpack_time(store->strings, rev.time) : timestamp_text{};
}

int mw_store_add_categorylink(mw_store_t *store, uint32_t page_id, const char *category) {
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
  const size_t at =
      store->page_index.find(page_id, [store](size_t i) { return store->pages[i].page_id; });
  return at == id_index::npos ? nullptr : &store->pages[at];
}

int rev_compare(const mw_store_t *store, const mw_revision_t &a, const mw_revision_t &b) {
  if (!a.time.keeps_text() && !b.time.keeps_text()) {
    // Both 14 digits: their numbers order them as their texts would.
    const uint64_t ta = a.time.bits(), tb = b.time.bits();
    if (ta != tb) return ta < tb ? -1 : 1;
  } else {
    const int d =
        strcmp(unpack_time(store->strings, a.time).text, unpack_time(store->strings, b.time).text);
    if (d != 0) return d;
  }
  if (a.rev_id != b.rev_id) return a.rev_id < b.rev_id ? -1 : 1;
  return 0;
}

void mw_store_sort_revisions(mw_store_t *store) {
  if (store == nullptr || store->revisions.size() < 2) return;
  // Stable, so a revision row given twice keeps the dump's order.
  std::stable_sort(store->revisions.begin(), store->revisions.end(),
                   [store](const mw_revision_t &a, const mw_revision_t &b) {
                     return rev_compare(store, a, b) < 0;
                   });
}
