#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mw_inspect/inspect.h"
#include "mw_reader/read_dump.h"
#include "tessel/commands.h"
#include "tessel/history_options.h"

int run_inspect(const invocation &what) {
  char err[2048] = "";
  const std::string name = dump_name(what);
  inspect_request request;
  request.schema_path = what.schema.empty() ? nullptr : what.schema.c_str();
  request.parts = &what.dump_parts;
  request.database = what.database.c_str();
  request.fd = dump_descriptor(what);
  if (what.dump == kStandardInput && request.fd < 0) {
    print_failure("cannot read standard input");
    return kExitFailure;
  }
  inspect_findings findings;
  const char *report = mw_inspect_dump(name.c_str(), err, sizeof err, request, &findings);
  if (err[0] != '\0') {
    print_failure(findings.failure.failed() ? findings.failure.user_message() : std::string(err));
    return kExitFailure;
  }
  for (const std::string &w : findings.warnings) print_warning(w);
  // The report's members stay as they are; which wikis a dump of several
  // holds is told beside it.
  if (findings.databases.size() > 1)
    fprintf(stderr,
            "tessel: %s holds %zu databases, %s (import, authors and verify read one: "
            "give --database NAME)\n",
            name.c_str(), findings.databases.size(), mw_database_list(findings.databases).c_str());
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
  if (!findings.refusal.empty()) {
    print_failure(findings.refusal);
    return kExitFailure;
  }
  return kExitSuccess;
}
