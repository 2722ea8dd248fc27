/*
 * Runs the inspect command: it passes the dump named on the command line to mw_inspect_dump, shows
 * the library's warnings and any note about several databases on standard error, and prints the
 * JSON report on standard output. report_with_uploads adds an "uploads" object to that report when
 * the findings count any upload versions. It first copies the parsed report into a mutable yyjson
 * document. The report is printed before any refusal in the findings is shown, so a refused dump
 * still gets its report but exits with failure.
 */
#include <yyjson.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mw_inspect/inspect.h"
#include "mw_reader/read_dump.h"
#include "tessel/commands.h"
#include "tessel/history_options.h"

namespace {

// Deleters for unique_ptr, so that each yyjson document and the written text are freed on every
// early return.
struct ReadDocFree {
  void operator()(yyjson_doc *d) const { yyjson_doc_free(d); }
};
struct MutDocFree {
  void operator()(yyjson_mut_doc *d) const { yyjson_mut_doc_free(d); }
};
struct TextFree {
  void operator()(char *p) const { free(p); }
};

}  // namespace

// Returns the report unchanged when there are no upload versions. An empty string stands for any
// failure to parse, copy, add or write, and run_inspect turns it into an error; a root that is not
// an object also ends that way, because the member cannot be added to it.
std::string report_with_uploads(const char *report, const upload_tally &uploads) {
  if (uploads.versions() == 0) return report;
  std::unique_ptr<yyjson_doc, ReadDocFree> read(yyjson_read(report, strlen(report), 0));
  if (!read) return "";
  // A document read by yyjson cannot be changed, so a mutable copy is needed before "uploads" can
  // be added.
  std::unique_ptr<yyjson_mut_doc, MutDocFree> doc(yyjson_doc_mut_copy(read.get(), nullptr));
  if (!doc) return "";
  yyjson_mut_doc *d = doc.get();
  yyjson_mut_val *object = yyjson_mut_obj(d);
  if (object == nullptr ||
      !yyjson_mut_obj_add_val(d, yyjson_mut_doc_get_root(d), "uploads", object))
    return "";
  yyjson_mut_obj_add_uint(d, object, "versions", uploads.versions());
  yyjson_mut_obj_add_uint(d, object, "current", uploads.current);
  yyjson_mut_obj_add_uint(d, object, "old", uploads.old);
  yyjson_mut_obj_add_uint(d, object, "deleted", uploads.deleted);
  yyjson_mut_obj_add_uint(d, object, "total_bytes", uploads.bytes);
  // The text comes from yyjson's default allocator, given as nullptr, and TextFree releases it
  // after the std::string copy is made.
  std::unique_ptr<char, TextFree> text(yyjson_mut_write(d, YYJSON_WRITE_PRETTY, nullptr));
  return text ? std::string(text.get()) : std::string();
}

int run_inspect(const invocation &what) {
  // err starts empty, and any text in it after the call counts as failure. The findings' user
  // message is preferred over the library's raw text.
  char err[2048] = "";
  const std::string name = dump_name(what);
  inspect_request request;
  request.schema_path = what.schema.empty() ? nullptr : what.schema.c_str();
  request.parts = &what.dump_parts;
  request.database = what.database.c_str();
  request.fd = dump_descriptor(what);
  // For standard input the descriptor must be valid; a negative one stops here, before the library
  // is called.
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
  // Upload versions are told of beside the library's members.
  const std::string shown = report_with_uploads(report, findings.uploads);
  if (shown.empty()) {
    print_failure("cannot write the report of '" + name + "'");
    return kExitFailure;
  }
  if (printf("%s\n", shown.c_str()) < 0 || fflush(stdout) != 0) {
    print_failure("cannot write the report to standard output");
    return kExitFailure;
  }
  // A refusal is shown only after the report has been written, so the output is complete while the
  // exit status still says failure.
  if (!findings.refusal.empty()) {
    print_failure(findings.refusal);
    return kExitFailure;
  }
  return kExitSuccess;
}
