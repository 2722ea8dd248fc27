// The history an import records, commit by commit, worked out once for
// every writer: paths, identities, dates, messages and order. The writers
// only write what the plan gives them, so two writers cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "mw_git/git_names.h"

struct mw_store_t;
struct mw_revision_t;

struct planned_commit {
  // The page file, relative to the root, '/' between its parts.
  std::string path;
  // Whose text the file holds afterwards: a revision of the store, or null
  // for an "Initialize" commit, whose file is empty.
  const mw_revision_t *revision = nullptr;
  // Position of that revision in the store's sorted revisions (its commit
  // index); meaningless without a revision.
  size_t revision_index = 0;
  std::string author_name;
  std::string author_email;
  std::string committer_name;
  std::string committer_email;
  int64_t date = 0;  // seconds since the epoch, UTC; author and committer
  std::string message;  // as recorded: cleaned, ending in '\n', never empty
  uint32_t page_id = 0;
  uint32_t rev_id = 0;  // 0 for an "Initialize" commit
  // What the progress callback hears after this commit.
  const char *title = "";  // the page's title as stored; valid with the store
  int pages_done = 0;
  int revisions_done = 0;
};

// Walks the commits of a store's history: one per revision, in the order
// of mw_store_sort_revisions (which the constructor applies to the store),
// then one "Initialize" commit per page that no revision touched, in page
// order. Page files are placed by `layout`. The store must outlive the plan
// and not change while it is used. Allocation failure throws std::bad_alloc.
class history_plan {
 public:
  explicit history_plan(mw_store_t &store, page_layout layout = page_layout::flat);
  history_plan(const history_plan &) = delete;
  history_plan &operator=(const history_plan &) = delete;

  // Fills out with the next commit; false after the last. Allocation
  // failure throws std::bad_alloc.
  bool next(planned_commit &out);

  mw_store_t &store() const { return store_; }
  page_layout layout() const { return layout_; }
  size_t revision_commits() const;

  // The path of every page file the plan writes, each once, in no
  // particular order. Allocation failure throws std::bad_alloc.
  std::unordered_set<std::string> page_paths() const;

  // The date of the "Initialize" commits: the last revision commit's, or
  // with no revisions the dump's completion time, else the fallback date.
  int64_t closing_date() const { return closing_date_; }

 private:
  bool next_revision(planned_commit &out);
  bool next_untouched(planned_commit &out);
  // Position of a page id in touched_ids_, or npos when no revision has it.
  size_t touched_position(uint32_t page_id) const;

  mw_store_t &store_;
  page_layout layout_;
  int64_t closing_date_;
  size_t next_revision_ = 0;
  size_t next_page_ = 0;
  int revisions_done_ = 0;
  int pages_done_ = 0;
  // The page ids of the revisions, sorted, each once; and which of them a
  // revision commit has written so far.
  std::vector<uint32_t> touched_ids_;
  std::vector<bool> written_;
};
