// A later dump of a wiki (--later-than N), for the update benchmarks and
// tests: the wiki whose earlier dump held its first N revisions, as it is
// some revisions and three months later. Since the earlier dump, 4% of its
// pages were renamed (same id, "Moved_" before the title), 2% deleted
// (their page and revision rows are gone; the texts stay, as MediaWiki keeps
// them), and 2% of its revisions that are not their page's latest hidden by
// revision deletion. Which ones is drawn from the wiki's seed and the ids,
// so the earlier dump needs no change and knows nothing of this.
//
// Without --later-than nothing has changed: every question below answers
// "no", and the dump is the earlier one.
#pragma once

#include <string>
#include <string_view>

#include "int_types.h"
#include "wiki_history.h"

namespace gen_dump {

class LaterDump {
 public:
  explicit LaterDump(const WikiHistory &wiki)
      : wiki_(wiki), later_than_(wiki.config().later_than) {}

  // Page pid was renamed since the earlier dump.
  bool moved(u32 pid) const;
  // Page pid was deleted since the earlier dump: the writers leave it out.
  bool deleted(u32 pid) const;
  // The rev_deleted bits of revision r: 1 text, 2 comment, 4 user hidden
  // (1, 2, 4, 3 or 6), or 0.
  u32 hidden(u32 r) const;
  // The page's title in this dump, database form.
  std::string shown_title(const PageAttr &pa) const;
  // The day the dump was completed; a later dump, three months after the
  // earlier one.
  std::string_view completion_date() const {
    return later_than_ == 0 ? "2024-03-01" : "2024-06-01";
  }

 private:
  // Page pid was in the earlier dump (and so can have changed since).
  bool in_earlier(u32 pid) const;

  const WikiHistory &wiki_;
  u64 later_than_;  // 0: no earlier dump, this is the only one
};

}  // namespace gen_dump
