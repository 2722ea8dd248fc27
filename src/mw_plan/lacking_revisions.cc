#include "mw_plan/lacking_revisions.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mw_plan/history_plan.h"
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

lacking_upload find_lacking_upload(const mw_store_t &store, const branch_holdings &holdings) {
  lacking_upload found;
  if (holdings.uploads.empty()) return found;
  // Upload name -> the newest time the dump has of it; and every version.
  std::unordered_map<std::string, std::string> newest;
  std::unordered_set<std::string> in_dump;
  for (const mw_upload_t &upload : store.uploads) {
    std::string key = upload_version_key(store, upload);
    if (upload.kind != upload_kind::deleted) {
      const std::string name = upload_name_of_key(key);
      std::string time = key.substr(name.size() + 1);
      std::string &latest = newest[name];
      if (time > latest) latest = std::move(time);
    }
    in_dump.insert(std::move(key));
  }
  std::vector<std::string> lacking;
  for (const std::string &key : holdings.uploads) {
    const std::string name = upload_name_of_key(key);
    auto it = newest.find(name);
    if (it == newest.end() || key.substr(name.size() + 1) <= it->second) continue;
    if (in_dump.count(key) == 0) lacking.push_back(key);
  }
  if (lacking.empty()) return found;
  found.count = lacking.size();
  found.version = *std::min_element(lacking.begin(), lacking.end());
  for (char &c : found.version)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return found;
}
