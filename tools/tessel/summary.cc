/*
 * Builds the summary text of an import from import_totals. import_summary gives either an
 * up-to-date sentence or a table of pages, revisions, commits, time and rate. Both end with
 * summary_notes, which adds a line for each non-zero count and then appends continuation_notes.
 * Titles and paths pass through printable_text. Moved and removed files and hidden revisions are
 * named only up to kFilesNamed, after which "..." stands for the rest.
 */
#include "tessel/summary.h"

#include <algorithm>

#include "mw_plan/history_plan.h"
#include "tessel/display_text.h"
#include "tessel/progress_text.h"

namespace {

// Whole commits per second, rounded down: 5,000 commits in 2,500 ms gives 2,000. A zero or
// negative time avoids dividing by zero.
std::string commits_per_second(uint64_t commits, int64_t elapsed_ms) {
  if (elapsed_ms <= 0) return format_count(commits) + " commits in no measurable time";
  return format_count(commits * 1000 / static_cast<uint64_t>(elapsed_ms)) + " commits/s";
}

// Up to this many moved or removed files are named; the commits list all.
constexpr size_t kFilesNamed = 20;

// The first 20 ids, separated by commas, followed by ", ..." when there are more.
std::string revision_list(const std::vector<uint32_t> &ids) {
  std::string list;
  for (size_t i = 0; i < ids.size() && i < kFilesNamed; ++i)
    list += (i == 0 ? "" : ", ") + std::to_string(ids[i]);
  if (ids.size() > kFilesNamed) list += ", ...";
  return list;
}

}  // namespace

namespace {

// The upload versions committed, and those left out.
std::string uploaded_files_lines(const import_totals &t) {
  // The hint about --include-hidden is given only when hidden versions were not already included.
  // Versions with problems are listed by name, and any that have no name are counted in an "and N
  // more" line.
  const mw_export_report &r = t.report;
  std::string s = "  uploaded files: " + format_count(r.upload_commits) +
                  (r.upload_commits == 1 ? " version imported" : " versions imported");
  if (r.uploads_left_out > 0)
    s += " (" + format_count(r.uploads_left_out) + " deleted or hidden left out" +
         (t.hidden_included ? ")" : "; --include-hidden imports them)");
  s += "\n";
  // With no missing or altered versions, only the first line is given.
  if (r.upload_problems == 0) return s;
  s += "  uploaded files missing or altered: " + format_count(r.upload_problems) +
       (r.upload_problems == 1 ? " version" : " versions") +
       " not imported (--allow-missing-files)\n";
  for (const std::string &named : r.upload_problems_named)
    s += "    " + printable_text(named) + "\n";
  if (r.upload_problems > r.upload_problems_named.size())
    s += "    and " + format_count(r.upload_problems - r.upload_problems_named.size()) + " more\n";
  return s;
}

std::string continuation_notes(const import_totals &t) {
  std::string s;
  if (t.report.commits_resumed > 0)
    s += "  continued an interrupted import after its first " +
         format_count(t.report.commits_resumed) + " commits\n";
  // This is skipped when the import is up to date, because the up-to-date sentence already gives
  // the held count.
  if (t.report.revisions_held > 0 && !t.report.up_to_date)
    s += "  already in the repository: " + format_count(t.report.revisions_held) +
         " revisions (left out)\n";
  if (!t.report.moved.empty()) {
    s += "  files moved for pages renamed on the wiki: " + format_count(t.report.moved.size()) +
         "\n";
    for (size_t i = 0; i < t.report.moved.size() && i < kFilesNamed; ++i)
      s += "    " + printable_text(t.report.moved[i].from) + " -> " +
           printable_text(t.report.moved[i].to) + "\n";
    if (t.report.moved.size() > kFilesNamed) s += "    ...\n";
  }
  if (!t.report.removed.empty()) {
    s += "  files removed for pages deleted from the wiki: " +
         format_count(t.report.removed.size()) + "\n";
    for (size_t i = 0; i < t.report.removed.size() && i < kFilesNamed; ++i)
      s += "    " + printable_text(t.report.removed[i].path) +
           removed_page_words(t.report.removed[i].page_id) + "\n";
    if (t.report.removed.size() > kFilesNamed) s += "    ...\n";
  }
  if (!t.report.hidden_since.empty())
    s += "  warning: revisions hidden on the wiki since they were imported: " +
         format_count(t.report.hidden_since.size()) + " (revision " +
         revision_list(t.report.hidden_since) +
         "); their hidden fields are in the history already, and only rewriting the history "
         "removes them\n";
  return s;
}

}  // namespace

std::string import_summary(const std::string &dump, const std::string &wiki_dir,
                           const import_totals &t) {
  // When up to date there is no table: one sentence with revisions_held, singular for exactly 1,
  // followed by the notes.
  if (t.report.up_to_date)
    return printable_text(wiki_dir) + " is up to date with " + printable_text(dump) + ": its " +
           format_count(t.report.revisions_held) +
           (t.report.revisions_held == 1 ? " revision is" : " revisions are") +
           " in the history already\n" + summary_notes(t);
  std::string s = "Imported " + printable_text(dump) + " into " + printable_text(wiki_dir) + "\n";
  s += "  pages:       " + format_count(t.report.pages) + "\n";
  s += "  revisions:   " + format_count(t.report.revisions) + "\n";
  s += commits_line(t.commits, t.report.initialize_commits);
  s += "  time taken:  " + format_time_taken(t.elapsed_ms) + "\n";
  s += "  rate:        " + commits_per_second(t.commits, t.elapsed_ms) + "\n";
  return s + summary_notes(t);
}

std::string commits_line(uint64_t commits, uint64_t initialize_commits) {
  std::string s = "  commits:     " + format_count(commits);
  // They come last, so a resumed import may have made fewer.
  const uint64_t initialize = std::min(commits, initialize_commits);
  // Example: 3 commits with 5 Initialize commits clamps to 3, so the text says "all". 10 commits
  // with 1 gives "1 of them". 0 commits matches no branch and leaves the bare count.
  if (initialize == commits && commits > 0)
    s += initialize == 1 ? " (an \"Initialize\" commit of a page without revisions)"
                         : " (all \"Initialize\" commits of pages without revisions)";
  else if (initialize == 1)
    s += " (1 of them the \"Initialize\" commit of a page without revisions)";
  else if (initialize > 0)
    s += " (" + format_count(initialize) +
         " of them \"Initialize\" commits of pages without revisions)";
  return s + "\n";
}

std::string summary_notes(const import_totals &t) {
  std::string s;
  if (t.report.pages_left_out > 0 || t.report.revisions_left_out > 0)
    s += "  left out by --namespaces: " + format_count(t.report.pages_left_out) + " pages, " +
         format_count(t.report.revisions_left_out) + " revisions\n";
  if (t.report.missing_texts > 0)
    s += "  texts not in the dump: " + format_count(t.report.missing_texts) +
         " (those revisions are committed as empty files)\n";
  if (t.report.unresolved_users > 0)
    s += "  users not in the dump: " + format_count(t.report.unresolved_users) +
         " revisions name an actor row the dump lacks (dump the actor and comment tables too)\n";
  if (t.report.unresolved_comments > 0)
    s += "  comments not in the dump: " + format_count(t.report.unresolved_comments) +
         " revisions name a comment row the dump lacks (dump the actor and comment tables too)\n";
  if (t.report.uploads_not_imported > 0)
    s += "  uploaded files: " + format_count(t.report.uploads_not_imported) +
         " versions not imported; --files DIR imports them\n";
  // The upload lines appear only when upload_bytes_at_hand is set.
  if (t.report.upload_bytes_at_hand) s += uploaded_files_lines(t);
  if (t.report.undecoded_texts > 0)
    s += "  texts that could not be decoded: " + format_count(t.report.undecoded_texts) +
         " (committed as the bytes stored in the dump)\n";
  if (!t.report.renamed.empty()) {
    s += "  pages renamed because another page has their file name: " +
         format_count(t.report.renamed.size()) + "\n";
    for (const renamed_page &r : t.report.renamed)
      s += "    " + printable_text(r.title) + " (page " + std::to_string(r.page_id) + ") -> " +
           printable_text(r.path) + "\n";
  }
  if (t.report.case_collisions > 0)
    s += "  page files that differ from another only in letter case: " +
         format_count(t.report.case_collisions) + " (they clash on macOS and Windows)\n";
  if (t.report.checkout.paths > 0) {
    s += "  paths that would not check out on Windows or macOS: " +
         format_count(t.report.checkout.paths) +
         " (import with --names=portable for names that do everywhere)\n";
    for (const std::string &named : t.report.checkout.named)
      s += "    " + printable_text(named) + "\n";
    // The "..." marks that fewer paths are named than are counted.
    if (t.report.checkout.named.size() < t.report.checkout.paths) s += "    ...\n";
  }
  if (t.report.hidden_revisions > 0)
    s += "  revisions with hidden fields: " + format_count(t.report.hidden_revisions) +
         (t.hidden_included ? " (imported, as --include-hidden asks)\n"
                            : " (left out; --include-hidden imports them)\n");
  // The continuation notes always come after the other notes.
  return s + continuation_notes(t);
}
