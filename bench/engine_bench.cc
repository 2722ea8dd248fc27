// Times the import's two git engines side by side on each dump, beside the
// floor under any engine that goes through `git fast-import`: fast-import
// alone, in a fresh repository, reading the same history's stream from a
// file written beforehand (untimed). Then weighs the fast engine's pack
// against the same history after `git gc --aggressive` (on a copy).
//
//   engine_bench [--runs N] [--commands-max R] WORK_DIR DUMP...
//
// Each import runs in a child process of its own (child_run.h), so its time
// and peak memory are its own; the fast engine and the floor run N times
// each, interleaved (default 3), best time kept; the command engine, which
// takes minutes, runs once and only on dumps of at most R revisions
// (default 10000). Prints a Markdown table, one row per dump; the runs go
// to standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "child_run.h"
#include "floor_stream.h"
#include "mw_git/fast_writer.h"
#include "mw_import/import.h"

namespace fs = std::filesystem;

namespace {

constexpr double kSpeedupTarget = 50;  // command engine / fast engine, at least
constexpr double kFloorTarget = 1.25;  // fast engine / floor, at most
constexpr double kPackTarget = 1.2;    // pack / aggressive gc's pack, at most

ChildReport time_import(const std::string &dump, const std::string &root, mw_engine engine) {
  fs::remove_all(root);
  return run_in_child([&](ChildReport &report) {
    mw_export_report summary;
    mw_import_options options;
    options.writing.engine = engine;
    options.report = &summary;
    int rc = import_for_bench(dump, root, options, report.message, sizeof report.message);
    report.revisions = summary.revisions;
    report.pages = summary.pages;
    return rc;
  });
}

// Seconds git fast-import takes to read stream_path into a new repository,
// or a negative value when it failed.
double time_floor(const std::string &stream_path, const std::string &repo) {
  fs::remove_all(repo);
  fs::create_directories(repo);
  if (time_command({"git", "-C", repo, "init", "-q"}) < 0) return -1;
  // As the fast engine runs it; the identity only names the reflog entries.
  return time_command({"git", "-C", repo, "-c", "user.name=Floor", "-c",
                       "user.email=floor@wiki.invalid", "fast-import", "--quiet", kFastImportDepth},
                      stream_path);
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string commit_of(const std::string &repo, const std::string &rev) {
  auto out = command_output({"git", "-C", repo, "rev-parse", "--verify", "-q", rev});
  return out ? trimmed(*out) : std::string();
}

// size-pack of `git count-objects -v`, in MiB; negative when unreadable.
double pack_mib(const std::string &repo) {
  auto out = command_output({"git", "-C", repo, "count-objects", "-v"});
  if (!out) return -1;
  const std::string key = "size-pack: ";
  size_t at = out->find(key);
  if (at == std::string::npos) return -1;
  return std::strtod(out->c_str() + at + key.size(), nullptr) / 1024.0;
}

// Pack size after `git gc --aggressive` on a copy of repo's .git, which the
// benchmark's later steps leave alone; negative when it failed.
double aggressive_pack_mib(const std::string &repo, const std::string &copy, double &gc_seconds) {
  fs::remove_all(copy);
  fs::create_directories(copy);
  std::error_code ec;
  fs::copy(repo + "/.git", copy + "/.git", fs::copy_options::recursive, ec);
  if (ec) return -1;
  gc_seconds = time_command({"git", "-C", copy, "gc", "--aggressive", "--quiet"});
  if (gc_seconds < 0) return -1;
  double mib = pack_mib(copy);
  fs::remove_all(copy);
  return mib;
}

struct Row {
  uint64_t revisions = 0, pages = 0;
  std::optional<double> commands;  // seconds; absent when not run
  double fast = 0, floor = 0;
  double pack = 0, gc_pack = 0;
  double fast_peak = 0, git_peak = 0;  // MiB
  std::string same_commits;
};

[[noreturn]] void fail(const std::string &dump, const std::string &what, const char *message) {
  fprintf(stderr, "engine_bench: %s: %s: %s\n", dump.c_str(), what.c_str(), message);
  exit(1);
}

Row measure(const std::string &dump, const std::string &dir, int runs, uint64_t commands_max) {
  Row row;
  const std::string fast_root = dir + "/fast", floor_repo = dir + "/floor";
  const std::string stream = dir + "/history.fi";
  warm_page_cache(dump);

  ChildReport writer = run_in_child([&](ChildReport &report) {
    return write_floor_stream(dump, dir + "/floor-store", stream, report.message,
                              sizeof report.message);
  });
  if (writer.status != 0) fail(dump, "writing the floor's stream", writer.message);
  fprintf(stderr, "%s: stream of %.1f MiB written in %.2f s\n", dump.c_str(),
          static_cast<double>(file_size_of(stream)) / (1 << 20), writer.seconds);

  row.fast = row.floor = 1e300;
  for (int i = 1; i <= runs; ++i) {
    ChildReport fast = time_import(dump, fast_root, mw_engine::fast);
    if (fast.status != 0) fail(dump, "fast engine", fast.message);
    warm_page_cache(stream);
    double floor = time_floor(stream, floor_repo);
    if (floor < 0) fail(dump, "floor", "git fast-import failed on the stream");
    fprintf(
        stderr, "%s: run %d/%d: fast engine %.2f s (peak %.1f MiB, git %.1f MiB), floor %.2f s\n",
        dump.c_str(), i, runs, fast.seconds, fast.peak_rss_mib, fast.children_peak_rss_mib, floor);
    row.revisions = fast.revisions;
    row.pages = fast.pages;
    row.fast = std::min(row.fast, fast.seconds);
    row.floor = std::min(row.floor, floor);
    row.fast_peak = std::max(row.fast_peak, fast.peak_rss_mib);
    row.git_peak = std::max(row.git_peak, fast.children_peak_rss_mib);
  }
  fs::remove(stream);

  const std::string head = commit_of(fast_root, "HEAD");
  bool same = !head.empty() && head == commit_of(floor_repo, "refs/heads/main");
  row.same_commits = same ? "floor" : "NOT the floor's";
  if (row.revisions <= commands_max) {
    ChildReport commands = time_import(dump, dir + "/commands", mw_engine::commands);
    if (commands.status != 0) fail(dump, "command engine", commands.message);
    fprintf(stderr, "%s: command engine %.1f s (peak %.1f MiB)\n", dump.c_str(), commands.seconds,
            commands.peak_rss_mib);
    row.commands = commands.seconds;
    bool same_as_commands = !head.empty() && head == commit_of(dir + "/commands", "HEAD");
    row.same_commits += same_as_commands ? ", command engine" : ", NOT the command engine's";
  }

  row.pack = pack_mib(fast_root);
  double gc_seconds = 0;
  row.gc_pack = aggressive_pack_mib(fast_root, dir + "/gc-copy", gc_seconds);
  if (row.pack < 0 || row.gc_pack < 0) fail(dump, "pack sizes", "git count-objects or gc failed");
  fprintf(stderr, "%s: git gc --aggressive took %.1f s\n", dump.c_str(), gc_seconds);
  return row;
}

void print_header() {
  printf(
      "| revisions | pages | command engine | fast engine | speedup (target ≥ %.0fx) "
      "| floor | fast/floor (target ≤ %.2fx) | pack | aggressive gc pack "
      "| pack ratio (target ≤ %.1fx) | peak memory (import / git) | same commits as |\n",
      kSpeedupTarget, kFloorTarget, kPackTarget);
  printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

void print_row(const Row &r) {
  char commands[32] = "—", speedup[32] = "—";
  if (r.commands) {
    snprintf(commands, sizeof commands, "%.1f s", *r.commands);
    snprintf(speedup, sizeof speedup, "%.0fx", *r.commands / r.fast);
  }
  printf(
      "| %llu | %llu | %s | %.2f s | %s | %.2f s | %.2fx | %.2f MiB | %.2f MiB | %.2fx "
      "| %.1f / %.1f MiB | %s |\n",
      static_cast<unsigned long long>(r.revisions), static_cast<unsigned long long>(r.pages),
      commands, r.fast, speedup, r.floor, r.fast / r.floor, r.pack, r.gc_pack, r.pack / r.gc_pack,
      r.fast_peak, r.git_peak, r.same_commits.c_str());
  fflush(stdout);
}

[[noreturn]] void usage() {
  fprintf(stderr, "usage: engine_bench [--runs N] [--commands-max R] WORK_DIR DUMP...\n");
  exit(2);
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 3;
  uint64_t commands_max = 10000;
  int i = 1;
  for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
    if (i + 1 >= argc) usage();
    if (strcmp(argv[i], "--runs") == 0)
      runs = atoi(argv[++i]);
    else if (strcmp(argv[i], "--commands-max") == 0)
      commands_max = strtoull(argv[++i], nullptr, 10);
    else
      usage();
  }
  if (runs < 1 || argc - i < 2) usage();
  const std::string work = argv[i++];
  print_header();
  for (; i < argc; ++i) {
    const std::string dump = argv[i];
    const std::string dir = work + "/" + fs::path(dump).stem().string();
    fs::create_directories(dir);
    print_row(measure(dump, dir, runs, commands_max));
  }
  return 0;
}
