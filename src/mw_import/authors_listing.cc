#include "mw_import/authors_listing.h"

#include <algorithm>
#include <unordered_map>

#include "mw_import/scratch_dump.h"

int mw_import_authors(const char *sql_path, const mw_import_options &options,
                      std::vector<author_count> *out, mw_failure *failure) {
  scratch_dump dump;
  if (read_to_scratch(sql_path, options, &dump, failure) != 0) return -1;
  const bool hide = options.writing.planning.hide_deleted;
  std::unordered_map<std::string, uint64_t> counts;
  for (const mw_revision_t &rev : dump.store->revisions) {
    if (hide && (rev.deleted & kDeletedUser) != 0) continue;
    ++counts[std::string(mw_store_user(dump.store.get(), rev))];
  }
  out->clear();
  for (auto &[user, revisions] : counts) out->push_back({user, revisions});
  std::sort(out->begin(), out->end(), [](const author_count &a, const author_count &b) {
    return a.revisions != b.revisions ? a.revisions > b.revisions : a.user < b.user;
  });
  return 0;
}
