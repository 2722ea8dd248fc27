// An update beside a re-import: imports an earlier dump of a wiki into a
// repository, then a later dump of the same wiki into it (only what is new
// is written), and, as the baseline, the later dump into a fresh
// repository; each import in a process of its own, through the import entry
// as the tool calls it (fast engine, sharded layout, continuing the
// branch). Prints each time, the revisions each wrote, and whether the
// updated repository ends with the fresh one's tree.
//
//   update_bench EARLIER_DUMP LATER_DUMP -- WORK_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "child_run.h"
#include "mw_api/import.h"

namespace {

ChildReport import_apart(const std::string &dump, const std::string &repo) {
  return run_in_child([&](ChildReport &report) {
    mw_import_summary summary;
    mw_import_options options;
    options.summary = &summary;
    options.writing.engine = mw_engine::fast;
    options.writing.layout = page_layout::sharded;
    options.writing.hide_deleted = true;
    options.writing.continues_branch = true;
    const double start = now_seconds();
    if (mw_import_dump(dump.c_str(), repo.c_str(), nullptr, report.message,
                       sizeof report.message, &options) != 0)
      return 1;
    report.seconds = now_seconds() - start;
    report.revisions = summary.revisions;
    report.pages = summary.history.revisions_held;  // what the branch held
    return 0;
  });
}

bool report(const char *what, const ChildReport &r) {
  if (r.status != 0) {
    fprintf(stderr, "%s failed: %s\n", what, r.message);
    return false;
  }
  printf("%-34s %9.2f s  revisions written %9llu  held already %9llu  peak %7.1f MiB  "
         "git peak %7.1f MiB\n",
         what, r.seconds, static_cast<unsigned long long>(r.revisions),
         static_cast<unsigned long long>(r.pages), r.peak_rss_mib, r.children_peak_rss_mib);
  fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 4 || args[2] != "--") {
    fprintf(stderr, "usage: update_bench EARLIER_DUMP LATER_DUMP -- WORK_DIR\n");
    return 2;
  }
  const std::string work = args[3], updated = work + "/updated", fresh = work + "/fresh";
  std::filesystem::remove_all(updated);
  std::filesystem::remove_all(fresh);
  std::filesystem::create_directories(work);
  warm_page_cache(args[0]);
  if (!report("import of the earlier dump", import_apart(args[0], updated))) return 1;
  warm_page_cache(args[1]);
  if (!report("update with the later dump", import_apart(args[1], updated))) return 1;
  if (!report("baseline: fresh import of the later", import_apart(args[1], fresh))) return 1;
  const auto a = command_output({"git", "-C", updated, "rev-parse", "HEAD^{tree}"});
  const auto b = command_output({"git", "-C", fresh, "rev-parse", "HEAD^{tree}"});
  printf("updated tree %s fresh tree\n", a && b && *a == *b ? "equals the" : "DIFFERS from the");
  std::filesystem::remove_all(updated);
  std::filesystem::remove_all(fresh);
  return a && b && *a == *b ? 0 : 1;
}
