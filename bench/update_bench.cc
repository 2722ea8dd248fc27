// An update beside a re-import: imports an earlier dump of a wiki into a
// repository, then a later dump of the same wiki into it (only what is new
// is written), and, as the baseline, the later dump into a fresh
// repository; each import in a process of its own, through the import entry
// as the tool calls it (fast engine, sharded layout, continuing the
// branch). Prints each time, the revisions each wrote, and whether the
// updated repository ends with the fresh one's tree. Before the update,
// reads what the branch holds both ways, side by side: out of the whole
// history (notes and trees), and from the holdings the import kept in the
// notes' tree, and checks that they agree.
//
//   update_bench EARLIER_DUMP LATER_DUMP -- WORK_DIR
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "child_run.h"
#include "mw_import/import.h"
#include "mw_plan/branch_holdings.h"
#include "mw_repo/holdings_reader.h"
#include "mw_repo/kept_holdings_reader.h"

namespace {

ChildReport import_apart(const std::string &dump, const std::string &repo) {
  return run_in_child([&](ChildReport &report) {
    mw_export_report summary;
    mw_import_options options;
    options.report = &summary;
    options.writing.engine = mw_engine::fast;
    options.writing.planning.layout = page_layout::sharded;
    options.writing.planning.hide_deleted = true;
    options.writing.continues_branch = true;
    const double start = now_seconds();
    if (import_for_bench(dump, repo, options, report.message, sizeof report.message) != 0) return 1;
    report.seconds = now_seconds() - start;
    report.revisions = summary.revisions;
    report.pages = summary.revisions_held;  // what the branch held
    return 0;
  });
}

std::string trimmed(const std::optional<std::string> &text) {
  std::string s = text ? *text : "";
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Both readings of what the branch holds, each timed; they must agree.
bool compare_readings(const std::string &repo) {
  const std::string head = trimmed(command_output({"git", "-C", repo, "rev-parse", "HEAD"}));
  const std::string notes =
      trimmed(command_output({"git", "-C", repo, "rev-parse", "refs/notes/tessel"}));
  const std::string branch = trimmed(command_output({"git", "-C", repo, "symbolic-ref", "HEAD"}));
  mw_failure failure;
  branch_holdings old_way, new_way;
  std::vector<std::string> ignored;
  double start = now_seconds();
  if (read_branch_holdings(repo.c_str(), head, ".wiki", &old_way, &ignored, &failure) != 0) {
    fprintf(stderr, "reading the history failed: %s\n", failure.user_message().c_str());
    return false;
  }
  const double history_seconds = now_seconds() - start;
  start = now_seconds();
  const int kept =
      read_kept_holdings(repo.c_str(), branch, head, notes, ".wiki", &new_way, &failure);
  const double kept_seconds = now_seconds() - start;
  if (kept != 1) {
    fprintf(stderr, "the kept holdings were %s %s\n", kept == 0 ? "not used" : "not read",
            failure.user_message().c_str());
    return false;
  }
  bool same = old_way.revisions == new_way.revisions && old_way.files == new_way.files &&
              old_way.pages.size() == new_way.pages.size();
  for (const auto &[page, held] : old_way.pages) {
    auto it = new_way.pages.find(page);
    same = same && it != new_way.pages.end() && it->second.path == held.path &&
           it->second.blob == held.blob;
  }
  printf("%-34s %9.2f s  (%zu revisions, %zu pages)\n", "holdings read from the history",
         history_seconds, old_way.revisions.size(), old_way.pages.size());
  printf("%-34s %9.2f s  %s\n", "holdings read from the kept file", kept_seconds,
         same ? "the same holdings" : "DIFFERENT holdings");
  fflush(stdout);
  return same;
}

bool report(const char *what, const ChildReport &r) {
  if (r.status != 0) {
    fprintf(stderr, "%s failed: %s\n", what, r.message);
    return false;
  }
  printf(
      "%-34s %9.2f s  revisions written %9llu  held already %9llu  peak %7.1f MiB  "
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
  if (!compare_readings(updated)) return 1;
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
