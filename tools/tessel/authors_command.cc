// tessel authors: every user of the dump's revisions as an authors-file
// line, the most active first, ready to be edited into real identities.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "mw_store/store.h"
#include "tessel/authors_file.h"
#include "tessel/commands.h"
#include "tessel/display_text.h"
#include "tessel/history_options.h"

int run_authors(const invocation &what) {
  scratch_dump dump;
  std::string problem;
  if (!read_dump_to_scratch(what, nullptr, &dump, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  std::unordered_map<std::string, uint64_t> counts;
  for (const mw_revision_t &rev : dump.store->revisions) {
    // A user hidden by revision deletion stays hidden here too.
    if (!what.include_hidden && (rev.deleted & kDeletedUser) != 0) continue;
    ++counts[std::string(mw_store_user(dump.store.get(), rev))];
  }
  std::vector<std::pair<std::string, uint64_t>> users(counts.begin(), counts.end());
  std::sort(users.begin(), users.end(), [](const auto &a, const auto &b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::string out;
  for (const auto &[user, revisions] : users) {
    const std::string line = authors_line(user, revisions);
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
