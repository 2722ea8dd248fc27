#include "mw_plan/lacking_revisions.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "mw_store/store.h"

lacking_revision find_lacking_revision(const mw_store_t &store, const branch_holdings &holdings) {
  lacking_revision found;
  if (holdings.revision_pages.size() != holdings.revisions.size()) return found;
  // Page -> the newest revision id the dump holds of it (0: none); only
  // pages the dump has are keys.
  std::unordered_map<uint32_t, uint32_t> newest;
  newest.reserve(store.pages.size());
  for (const mw_page_t &page : store.pages) newest.emplace(page.page_id, 0);
  std::vector<uint32_t> in_dump;
  in_dump.reserve(store.revisions.size());
  for (const mw_revision_t &rev : store.revisions) {
    in_dump.push_back(rev.rev_id);
    auto it = newest.find(rev.page_id);
    if (it != newest.end()) it->second = std::max(it->second, rev.rev_id);
  }
  std::sort(in_dump.begin(), in_dump.end());
  for (size_t i = 0; i < holdings.revisions.size(); ++i) {
    const uint32_t rev = holdings.revisions[i], page = holdings.revision_pages[i];
    if (page == 0) continue;
    auto it = newest.find(page);
    // A page the dump lacks was deleted, and its revisions with it.
    if (it == newest.end() || rev < it->second) continue;
    // Moved to another page (history merged) is not lacking.
    if (std::binary_search(in_dump.begin(), in_dump.end(), rev)) continue;
    if (found.count++ == 0) {
      found.revision = rev;
      found.page = page;
    }
  }
  if (found.count != 0) {
    const mw_page_t *page = mw_store_get_page(&store, found.page);
    if (page != nullptr && page->title != nullptr) found.title = page->title;
    // It goes into a message for a terminal.
    for (char &c : found.title)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return found;
}
