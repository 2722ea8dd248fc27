// tessel verify: the dump read again and the repository checked against
// the history an import with the same options would have written.
#include <iostream>

#include "mw_import/verification.h"
#include "tessel/commands.h"
#include "tessel/display_text.h"
#include "tessel/history_options.h"
#include "tessel/interruption.h"
#include "tessel/progress_text.h"

namespace {

// Builds the whole report as one string, and passes every path, name and difference text through
// printable_text before showing it.
std::string report(const invocation &what, const verify_result &r) {
  std::string s = "Verified " + printable_text(what.wiki_dir) + " (" + printable_text(r.checked) +
                  ") against " + printable_text(dump_name(what)) + "\n";
  // When the repository belongs to another wiki, the header line is kept and no counts follow.
  if (!r.other_wiki.empty())
    return s + "Nothing was compared: " + printable_text(r.other_wiki) + ".\n";
  s += "  settings:    " + r.settings +
       (r.recorded ? " (as the import recorded them, unless given)\n" : "\n");
  s += "  page files:  " + format_count(r.matching_files) + " of " + format_count(r.files) +
       " hold the dump's latest text\n";
  // Revision checks need the notes ref. Without it the line says so rather than showing zero of N.
  if (r.notes)
    s += "  revisions:   " + format_count(r.noted_revisions) + " of " + format_count(r.revisions) +
         " have their commit (notes on refs/notes/tessel)\n";
  else
    s += "  revisions:   not checked: the repository has no notes on refs/notes/tessel\n";
  // The work-tree line appears only when verification looked at it. It counts page files and uses
  // the singular for exactly one.
  if (r.work_tree_checked)
    s += r.uncommitted == 0 ? "  work tree:   the index and the work tree hold the branch's page "
                              "files\n"
                            : "  work tree:   " + format_count(r.uncommitted) +
                                  (r.uncommitted == 1 ? " page file has" : " page files have") +
                                  " changes not committed\n";
  if (r.notes_without_details)
    s += "  (the notes were written before tessel noted minor edits and redirects: those were "
         "not compared)\n";
  if (r.matches()) return s + "Everything matches.\n";
  s +=
      format_count(r.difference_count) + (r.difference_count == 1 ? " difference" : " differences");
  // The result may keep fewer difference texts than it counted. For example, 250 differences with
  // 100 kept reads "250 differences, the first 100:".
  if (r.differences.size() < r.difference_count)
    s += ", the first " + std::to_string(r.differences.size());
  s += ":\n";
  for (const std::string &d : r.differences) s += "  " + printable_text(d) + "\n";
  return s;
}

}  // namespace

// Options are turned into import settings first, so a bad option is reported and ends with
// kExitFailure before verification starts.
int run_verify(const invocation &what) {
  mw_import_options options;
  std::string problem;
  if (!history_settings_of(what, &options.writing, &problem) ||
      !dump_source_of(what, &options, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  verify_result result;
  mw_failure failure;
  int rc;
  {
    // Ctrl-C stops the reading, so that the scratch directory goes too.
    interruption_handlers handlers;
    // The handlers live only for this block, so the Ctrl-C handling ends once verification
    // returns.
    rc = mw_import_verify(dump_name(what).c_str(), what.wiki_dir.c_str(), options, what.given,
                          &result, &failure);
  }
  if (rc != 0) {
    print_failure(failure_words(failure));
    return kExitFailure;
  }
  std::cout << report(what, result) << std::flush;
  // Any difference, not only a failed run, makes the exit status a failure.
  return result.matches() ? kExitSuccess : kExitFailure;
}
