// tessel authors: every user of the dump's revisions as an authors-file
// line, the most active first, ready to be edited into real identities.
#include <iostream>
#include <vector>

#include "mw_import/authors_listing.h"
#include "tessel/authors_file.h"
#include "tessel/commands.h"
#include "tessel/display_text.h"
#include "tessel/history_options.h"
#include "tessel/interruption.h"

int run_authors(const invocation &what) {
  mw_import_options options;
  options.writing.planning.hide_deleted = !what.include_hidden;
  options.writing.planning.addresses =
      what.addresses.empty() ? address_rule::unique : address_rule_choice(what.addresses);
  std::string problem;
  if (!dump_source_of(what, &options, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  std::vector<author_count> users;
  mw_failure failure;
  int rc;
  {
    // Ctrl-C stops the reading, so that the scratch directory goes too.
    interruption_handlers handlers;
    rc = mw_import_authors(dump_name(what).c_str(), options, &users, &failure);
  }
  if (rc != 0) {
    print_failure(failure_words(failure));
    return kExitFailure;
  }
  std::string out;
  for (const author_count &counted : users) {
    const std::string &user = counted.user;
    const std::string line = authors_line(counted);
    if (line.empty()) {
      print_warning("the user name '" + printable_text(user) +
                    "' cannot be written in an authors file; its revisions keep their identity");
      continue;
    }
    out += line + "\n";
  }
  std::cout << out << std::flush;
  if (!std::cout) {
    print_failure("cannot write to standard output");
    return kExitFailure;
  }
  return kExitSuccess;
}
