#include "tessel/summary.h"

#include "tessel/display_text.h"
#include "tessel/progress_text.h"

namespace {

std::string commits_per_second(uint64_t commits, int64_t elapsed_ms) {
  if (elapsed_ms <= 0) return format_count(commits) + " commits in no measurable time";
  return format_count(commits * 1000 / static_cast<uint64_t>(elapsed_ms)) + " commits/s";
}

}  // namespace

std::string import_summary(const std::string &dump, const std::string &wiki_dir,
                           const import_totals &t) {
  std::string s = "Imported " + printable_text(dump) + " into " + printable_text(wiki_dir) + "\n";
  s += "  pages:       " + format_count(t.pages) + "\n";
  s += "  revisions:   " + format_count(t.revisions) + "\n";
  s += "  commits:     " + format_count(t.commits) + "\n";
  s += "  time taken:  " + format_time_taken(t.elapsed_ms) + "\n";
  s += "  rate:        " + commits_per_second(t.commits, t.elapsed_ms) + "\n";
  if (t.missing_texts > 0)
    s += "  texts not in the dump: " + format_count(t.missing_texts) +
         " (those revisions are committed as empty files)\n";
  if (t.unresolved_users > 0)
    s += "  users not in the dump: " + format_count(t.unresolved_users) +
         " revisions name an actor row the dump lacks (dump the actor and comment tables too)\n";
  if (t.unresolved_comments > 0)
    s += "  comments not in the dump: " + format_count(t.unresolved_comments) +
         " revisions name a comment row the dump lacks (dump the actor and comment tables too)\n";
  if (t.undecoded_texts > 0)
    s += "  texts that could not be decoded: " + format_count(t.undecoded_texts) +
         " (committed as the bytes stored in the dump)\n";
  if (!t.renamed.empty()) {
    s += "  pages renamed because another page has their file name: " +
         format_count(t.renamed.size()) + "\n";
    for (const renamed_file &r : t.renamed)
      s += "    " + printable_text(r.title) + " (page " + std::to_string(r.page_id) + ") -> " +
           printable_text(r.path) + "\n";
  }
  if (t.case_collisions > 0)
    s += "  page files that differ from another only in letter case: " +
         format_count(t.case_collisions) + " (they clash on macOS and Windows)\n";
  if (t.hidden_revisions > 0)
    s += "  revisions with hidden fields: " + format_count(t.hidden_revisions) +
         (t.hidden_included ? " (imported, as --include-hidden asks)\n"
                            : " (left out; --include-hidden imports them)\n");
  return s;
}
