#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mw_inspect/inspect.h"
#include "tessel/commands.h"
#include "tessel/history_options.h"

int run_inspect(const invocation &what) {
  char err[2048] = "";
  std::vector<std::string> warnings;
  mw_failure failure;
  const std::string name = what.dump_parts.empty() ? what.dump : dump_name(what);
  const char *report = mw_inspect_dump(name.c_str(), err, sizeof err,
                                       what.schema.empty() ? nullptr : what.schema.c_str(),
                                       &warnings, &failure, &what.dump_parts);
  if (err[0] != '\0') {
    print_failure(failure.failed() ? failure.user_message() : std::string(err));
    return kExitFailure;
  }
  for (const std::string &w : warnings) print_warning(w);
  // "{}" without a message is never a real report, which always has its
  // members: the JSON writer itself failed.
  if (strcmp(report, "{}") == 0) {
    print_failure("cannot write the report of '" + name + "'");
    return kExitFailure;
  }
  if (printf("%s\n", report) < 0 || fflush(stdout) != 0) {
    print_failure("cannot write the report to standard output");
    return kExitFailure;
  }
  return kExitSuccess;
}
