// The few lines an import prints when it has finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mw_plan/export_settings.h"

// What the summary shows: the import's own report, and what the tool
// measured of it.
struct import_totals {
  mw_export_report report;
  uint64_t commits = 0;  // the commits made (the display counted them)
  int64_t elapsed_ms = 0;
  bool hidden_included = false;  // --include-hidden
};

// Ends in a line feed. A clean import gets pages, revisions, commits, time
// and rate only.
std::string import_summary(const std::string &dump, const std::string &wiki_dir,
                           const import_totals &t);

// "  commits:     5,063 (63 of them ...)\n": the commits, and how many of
// them are the "Initialize" commits of pages without revisions, which
// would otherwise read as commits the revisions do not account for.
std::string commits_line(uint64_t commits, uint64_t initialize_commits);

// The lines of the summary about what the history lacks, leaves out or
// shows otherwise than the dump: "" for a clean import, else whole lines.
std::string summary_notes(const import_totals &t);
