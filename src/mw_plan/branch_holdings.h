// What a branch already holds of a wiki, as earlier imports recorded it:
// the revisions noted on refs/notes/tessel along the branch, and where each
// page's file is at the branch head. An import that continues the branch
// plans only what is missing (history_plan), and moves or removes the files
// of pages renamed or deleted on the wiki since.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A page's file at the branch head.
struct held_page {
  std::string path;  // '/' between its parts
  std::string blob;  // its blob id at the head; "" when the head lacks it
};

struct branch_holdings {
  // The revision ids noted on the branch's commits, sorted, each once.
  std::vector<uint32_t> revisions;
  // Page id -> the file its latest noted commit wrote.
  std::unordered_map<uint32_t, held_page> pages;
  // Every file of the head's tree -> its blob id.
  std::unordered_map<std::string, std::string> files;

  bool holds_revision(uint32_t rev_id) const {
    return std::binary_search(revisions.begin(), revisions.end(), rev_id);
  }
};
