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

// What an import left out of a revision's commit, as its note says: the
// fields revision deletion hid (when hidden fields were left out), and a
// text the dump did not hold. Bits of held_revision_marks.
inline constexpr uint8_t kLeftOutText = 1;
inline constexpr uint8_t kLeftOutComment = 2;
inline constexpr uint8_t kLeftOutUser = 4;
inline constexpr uint8_t kMissingText = 8;
// Fields the wiki hid after the revision's commit wrote them, once an
// import has warned of it (so that no later one does again): kLeftOut*
// bits shifted by this much. Kept only in the kept holdings.
inline constexpr int kSeenHiddenShift = 4;

// A page's file at the branch head.
struct held_page {
  std::string path;  // '/' between its parts
  std::string blob;  // its blob id at the head; "" when the head lacks it
};

struct branch_holdings {
  // The revision ids noted on the branch's commits, sorted, each once.
  std::vector<uint32_t> revisions;
  // The page each of revisions was noted with, at the same index (0: not
  // known); empty when nothing says.
  std::vector<uint32_t> revision_pages;
  // Page id -> the file its latest noted commit wrote.
  std::unordered_map<uint32_t, held_page> pages;
  // Every file of the head's tree -> its blob id.
  std::unordered_map<std::string, std::string> files;
  // Revision id -> what its latest commit left out (kLeftOut*,
  // kMissingText); revisions written whole are absent.
  std::unordered_map<uint32_t, uint8_t> marks;
  // Files an older build's "Initialize" commits wrote, checked to be
  // tessel's and untouched since, whose page no note names: the import
  // removes those no page of its dump has (the page was renamed or
  // deleted on the wiki), as it removes a deleted page's file.
  std::vector<std::string> unnoted_files;
  // The upload versions noted on the branch's commits, as their notes name
  // them (upload_version_key), and by upload name the file the latest
  // noted commit of the upload wrote. A branch an older build wrote has
  // none.
  std::unordered_set<std::string> uploads;
  std::unordered_map<std::string, std::string> upload_paths;

  uint8_t mark_of(uint32_t rev_id) const {
    auto it = marks.find(rev_id);
    return it != marks.end() ? it->second : 0;
  }

  bool holds_upload(const std::string &key) const { return uploads.count(key) != 0; }

  bool holds_revision(uint32_t rev_id) const {
    return std::binary_search(revisions.begin(), revisions.end(), rev_id);
  }
};
