// The few lines an import prints when it has finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct renamed_file {
  uint32_t page_id;
  std::string title;
  std::string path;
};

struct moved_file {
  uint32_t page_id;
  std::string from;
  std::string to;
};

struct removed_file {
  uint32_t page_id;
  std::string path;
};

struct import_totals {
  uint64_t pages = 0;
  uint64_t revisions = 0;
  uint64_t commits = 0;
  int64_t elapsed_ms = 0;
  // What the history lacks or shows otherwise than the dump; a line each,
  // only when non-zero.
  uint64_t missing_texts = 0;
  uint64_t unresolved_users = 0;
  uint64_t unresolved_comments = 0;
  uint64_t undecoded_texts = 0;
  std::vector<renamed_file> renamed;
  uint64_t case_collisions = 0;
  uint64_t hidden_revisions = 0;
  bool hidden_included = false;
  uint64_t pages_left_out = 0;  // outside --namespaces
  uint64_t revisions_left_out = 0;
  // Continuing a branch an earlier import wrote.
  bool up_to_date = false;
  uint64_t revisions_held = 0;         // left out: the branch has them
  std::vector<uint32_t> hidden_since;  // of those, hidden on the wiki since
  std::vector<moved_file> moved;
  std::vector<removed_file> removed;
  uint64_t commits_resumed = 0;  // made by an interrupted run of the import
};

// Ends in a line feed. A clean import gets pages, revisions, commits, time
// and rate only.
std::string import_summary(const std::string &dump, const std::string &wiki_dir,
                           const import_totals &t);

// The lines of the summary about what the history lacks, leaves out or
// shows otherwise than the dump: "" for a clean import, else whole lines.
std::string summary_notes(const import_totals &t);
