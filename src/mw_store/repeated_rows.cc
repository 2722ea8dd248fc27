// Ids a dump holds more than once: repeats dropped, conflicts named. Most
// dumps list each table in ascending id order, which is checked first and
// costs one pass; only a table out of order is sorted.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mw_store/store.h"

namespace {

// The positions of the records that share an id with another, grouped by
// id, the first added first in each group. Empty when ids are unique.
template <typename IdAt>
std::vector<std::pair<uint32_t, uint32_t>> shared_ids(size_t count, IdAt id_at) {
  bool ascending = true;
  // Strictly ascending ids cannot repeat, so one pass settles it; ids 3, 5, 5 fail at 5 < 5 and go
  // on to the sort, and zero or one record counts as ascending.
  for (size_t i = 1; i < count && ascending; ++i) ascending = id_at(i - 1) < id_at(i);
  std::vector<std::pair<uint32_t, uint32_t>> shared;
  if (ascending) return shared;
  std::vector<std::pair<uint32_t, uint32_t>> all(count);
  // Sorting (id, position) pairs orders by id, then by position, which puts the first-added record
  // first in each group.
  for (size_t i = 0; i < count; ++i) all[i] = {id_at(i), static_cast<uint32_t>(i)};
  std::sort(all.begin(), all.end());
  // Each run of equal ids is scanned once; only runs longer than one are copied. Ids 7, 2, 7, 2 at
  // positions 0 to 3 give (2,1), (2,3), (7,0), (7,2).
  for (size_t i = 0; i < all.size();) {
    size_t j = i + 1;
    while (j < all.size() && all[j].first == all[i].first) ++j;
    if (j - i > 1)
      shared.insert(shared.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                    all.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
  return shared;
}

const char kCannotTell[] =
    ": the dump holds two different rows of one id, and tessel cannot tell "
    "which is right";

std::string page_words(const mw_page_t &page) {
  return "namespace " + std::to_string(page.namespace_id) + " '" + page.title + "'";
}

bool same_page(const mw_page_t &a, const mw_page_t &b) {
  return a.namespace_id == b.namespace_id && strcmp(a.title, b.title) == 0;
}

std::string revision_words(const mw_store_t &store, const mw_revision_t &rev) {
  return std::string(mw_store_timestamp(&store, rev).text) + " by " + mw_store_user(&store, rev);
}

bool same_revision(const mw_store_t &store, const mw_revision_t &a, const mw_revision_t &b) {
  return a.page_id == b.page_id && a.text_id == b.text_id && a.text == b.text && a.user == b.user &&
         a.deleted == b.deleted && rev_compare(&store, a, b) == 0 &&
         strcmp(mw_store_comment(&store, a), mw_store_comment(&store, b)) == 0;
}

bool same_text(const mw_store_t &store, size_t a, size_t b) {
  // Unequal lengths settle it without reading either text.
  if (store.texts[a].length() != store.texts[b].length()) return false;
  uint64_t la = 0, lb = 0;
  const text_buffer ta = mw_store_read_text_entry(&store, a, &la);
  const text_buffer tb = mw_store_read_text_entry(&store, b, &lb);
  // A text that cannot be read counts as different from the other.
  return ta && tb && la == lb && memcmp(ta.get(), tb.get(), la) == 0;
}

// Keeps the records not marked, in their order.
template <typename Record>
void drop_marked(growable_array<Record> &records, const std::vector<bool> &dropped) {
  // Kept records move down in place; dropped needs an entry for every record.
  size_t kept = 0;
  for (size_t i = 0; i < records.size(); ++i)
    if (!dropped[i]) records[kept++] = records[i];
  while (records.size() > kept) records.pop_back();
}

// An upload version has no id: it is known by its kind, its file's name,
// its time and its archive name (a deleted one's storage key), which no
// two versions MediaWiki keeps share.
struct upload_key {
  upload_kind kind;
  std::string_view name;
  timestamp_text time;
  std::string_view archive;

  // The views point into the store's own text, so a key is valid only while the store is
  // unchanged.
  upload_key(const mw_store_t &store, const mw_upload_t &u)
      : kind(u.kind),
        name(mw_store_upload_name(&store, u)),
        time(mw_store_upload_timestamp(&store, u)),
        archive(mw_store_upload_archive(&store, u)) {}
  int compare(const upload_key &other) const {
    if (kind != other.kind) return kind < other.kind ? -1 : 1;
    if (const int c = name.compare(other.name)) return c;
    if (const int c = strcmp(time.text, other.time.text)) return c;
    return archive.compare(other.archive);
  }
};

// Everything upload_key does not compare must match for a repeat to be dropped silently.
bool same_upload(const mw_store_t &store, const mw_upload_t &a, const mw_upload_t &b) {
  return a.user == b.user && a.size() == b.size() && a.deleted == b.deleted &&
         strcmp(mw_store_upload_sha1(&store, a), mw_store_upload_sha1(&store, b)) == 0 &&
         strcmp(mw_store_upload_comment(&store, a), mw_store_upload_comment(&store, b)) == 0 &&
         strcmp(mw_store_upload_deleted_timestamp(&store, a).text,
                mw_store_upload_deleted_timestamp(&store, b).text) == 0;
}

std::string upload_words(const mw_store_t &store, const mw_upload_t &u) {
  return std::to_string(u.size()) + " bytes of SHA-1 '" + mw_store_upload_sha1(&store, u) +
         "' by " + mw_store_upload_user(&store, u);
}

// Drops the later of two versions alike; "" or the message naming two that
// differ.
std::string drop_repeated_uploads(mw_store_t &store, uint64_t *dropped) {
  const size_t count = store.uploads.size();
  // With fewer than two uploads nothing can repeat.
  if (count < 2) return "";
  std::vector<upload_key> keys;
  keys.reserve(count);
  for (size_t i = 0; i < count; ++i) keys.emplace_back(store, store.uploads[i]);
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  // stable_sort keeps positions of equal keys in addition order, so order[first] is the earliest
  // added of its run.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
  std::vector<bool> upload_dropped;
  // The first of a run of equal keys, the first added, is the one kept.
  size_t first = 0;
  for (size_t i = 1; i < count; ++i) {
    // A different key starts a new run; an equal one is a repeat of the run's first.
    if (keys[order[first]].compare(keys[order[i]]) != 0) {
      first = i;
      continue;
    }
    const mw_upload_t &kept = store.uploads[order[first]];
    const mw_upload_t &again = store.uploads[order[i]];
    // Returning here leaves the uploads untouched, since nothing is dropped before the loop ends.
    if (!same_upload(store, kept, again))
      return "upload version File:" + std::string(keys[order[i]].name) + " of " +
             keys[order[i]].time.text + " has two different rows, " + upload_words(store, kept) +
             " and " + upload_words(store, again) +
             ": the dump holds two different rows of one upload version, and tessel cannot "
             "tell which is right";
    // The flags are only allocated once a repeat is found.
    if (upload_dropped.empty()) upload_dropped.resize(count);
    upload_dropped[order[i]] = true;
    ++*dropped;
  }
  if (!upload_dropped.empty()) drop_marked(store.uploads, upload_dropped);
  return "";
}

}  // namespace

// pages_dropped and revisions_dropped are always written through, so they must not be null; only
// uploads_dropped may be.
std::string mw_store_drop_repeated_rows(mw_store_t *store, uint64_t *pages_dropped,
                                        uint64_t *revisions_dropped, uint64_t *uploads_dropped) {
  *pages_dropped = 0;
  *revisions_dropped = 0;
  uint64_t uploads_ignored = 0;
  if (uploads_dropped == nullptr) uploads_dropped = &uploads_ignored;
  *uploads_dropped = 0;
  if (store == nullptr) return "";
  const mw_store_t &s = *store;

  const auto pages = shared_ids(s.pages.size(), [&s](size_t i) { return s.pages[i].page_id; });
  std::vector<bool> page_dropped;
  // Within a group each record is compared to the one before it; since every earlier pair already
  // matched, that is the same as comparing to the first. Positions 2, 5, 8 of one id drop 5 and 8
  // and count 2.
  for (size_t i = 1; i < pages.size(); ++i) {
    if (pages[i].first != pages[i - 1].first) continue;
    const mw_page_t &first = s.pages[pages[i - 1].second];
    const mw_page_t &again = s.pages[pages[i].second];
    if (!same_page(first, again))
      return "page " + std::to_string(first.page_id) + " is both " + page_words(first) + " and " +
             page_words(again) + kCannotTell;
    if (page_dropped.empty()) page_dropped.resize(s.pages.size());
    page_dropped[pages[i].second] = true;
    ++*pages_dropped;
  }

  const auto revisions =
      shared_ids(s.revisions.size(), [&s](size_t i) { return s.revisions[i].rev_id; });
  std::vector<bool> revision_dropped;
  for (size_t i = 1; i < revisions.size(); ++i) {
    if (revisions[i].first != revisions[i - 1].first) continue;
    const mw_revision_t &first = s.revisions[revisions[i - 1].second];
    const mw_revision_t &again = s.revisions[revisions[i].second];
    const std::string id = std::to_string(first.rev_id);
    // A revision on two pages gets its own message before the full comparison.
    if (first.page_id != again.page_id)
      return "revision " + id + " is on two pages, page " + std::to_string(first.page_id) +
             " and page " + std::to_string(again.page_id) + kCannotTell;
    // same_revision also compares text, user, deleted flag, time and comment.
    if (!same_revision(s, first, again))
      return "revision " + id + " has two different rows, " + revision_words(s, first) + " and " +
             revision_words(s, again) + kCannotTell;
    if (revision_dropped.empty()) revision_dropped.resize(s.revisions.size());
    revision_dropped[revisions[i].second] = true;
    ++*revisions_dropped;
  }

  // Repeated texts are only checked, never dropped; a conflict refuses the dump.
  const auto texts = shared_ids(s.texts.size(), [&s](size_t i) { return s.texts[i].text_id; });
  for (size_t i = 1; i < texts.size(); ++i)
    if (texts[i].first == texts[i - 1].first && !same_text(s, texts[i - 1].second, texts[i].second))
      return "text " + std::to_string(texts[i].first) + " has two different rows" + kCannotTell;

  // Checked before anything is dropped, so that a refused dump leaves the
  // store as it was read.
  std::string uploads = drop_repeated_uploads(*store, uploads_dropped);
  if (!uploads.empty()) return uploads;

  if (!page_dropped.empty()) {
    drop_marked(store->pages, page_dropped);
    // Dropping shifts positions, so the page index is rebuilt from scratch, in the kept order;
    // revisions have no index to rebuild.
    store->page_index.clear();
    for (const mw_page_t &page : store->pages) store->page_index.add(page.page_id);
  }
  if (!revision_dropped.empty()) drop_marked(store->revisions, revision_dropped);
  return "";
}
