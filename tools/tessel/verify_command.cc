// tessel verify: the dump read again and the repository checked against
// the history an import with the same options would have written.
#include <iostream>

#include "mw_repo/verify.h"
#include "tessel/commands.h"
#include "tessel/display_text.h"
#include "tessel/history_options.h"
#include "tessel/progress_text.h"

namespace {

std::string report(const invocation &what, const verify_result &r) {
  std::string s = "Verified " + printable_text(what.wiki_dir) + " (" + printable_text(r.checked) +
                  ") against " + printable_text(dump_name(what)) + "\n";
  s += "  page files:  " + format_count(r.matching_files) + " of " + format_count(r.files) +
       " hold the dump's latest text\n";
  if (r.notes)
    s += "  revisions:   " + format_count(r.noted_revisions) + " of " + format_count(r.revisions) +
         " have their commit (notes on refs/notes/tessel)\n";
  else
    s += "  revisions:   not checked: the repository has no notes on refs/notes/tessel "
         "(an import with --engine=commands writes none)\n";
  if (r.matches()) return s + "Everything matches.\n";
  s +=
      format_count(r.difference_count) + (r.difference_count == 1 ? " difference" : " differences");
  if (r.differences.size() < r.difference_count)
    s += ", the first " + std::to_string(r.differences.size());
  s += ":\n";
  for (const std::string &d : r.differences) s += "  " + printable_text(d) + "\n";
  return s;
}

}  // namespace

int run_verify(const invocation &what) {
  mw_export_settings settings;
  std::string problem;
  if (!history_settings_of(what, &settings, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  scratch_dump dump;
  if (!read_dump_to_scratch(what, nullptr, &dump, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  verify_settings checking;
  checking.planning = planning_of(settings);
  checking.branch = what.branch;
  verify_result result;
  char err[2048] = "";
  if (verify_history(*dump.store, what.wiki_dir.c_str(), checking, &result, err, sizeof err) != 0) {
    print_failure(err);
    return kExitFailure;
  }
  std::cout << report(what, result) << std::flush;
  return result.matches() ? kExitSuccess : kExitFailure;
}
