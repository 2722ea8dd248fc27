// Times the shared library's import (tessel_import_file) as a host calls
// it, for two builds of the library given by path: this one, on the fast
// engine, and an earlier one that wrote through the command engine (git add
// and git commit per revision). Beside them, the floor of any import
// through `git fast-import`: fast-import alone, in a fresh repository,
// reading from a file the same history's stream (floor_stream.h), written
// beforehand and not timed.
//
//   library_bench [--runs N] [--previous-runs M] LIBRARY PREVIOUS_LIBRARY WORK_DIR DUMP
//
// Every import runs in a forked child (child_run.h) that loads its library
// with dlopen and calls tessel_import_file into a fresh directory: the two
// libraries never share a process, and the identity the library leaves in
// its host's environment stays in the child. The child's time includes the
// dlopen. LIBRARY and the floor run N times each (default 5), the previous
// library M times (default 1: it takes minutes), interleaved round by round;
// min and median are kept. Every run of either library must end at the
// same HEAD commit, and the floor's branch too. Prints a Markdown table and
// the two ratios; the runs go to standard error.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "child_run.h"
#include "floor_stream.h"
#include "mw_git/fast_writer.h"
#include "tessel.h"

namespace fs = std::filesystem;

namespace {

constexpr double kSpeedupTarget = 50;  // previous library / this library, at least
constexpr double kFloorTarget = 1.25;  // this library / fast-import alone, at most

using import_fn = int (*)(const char *, const char *, mw_progress_fn);
using error_fn = const char *(*)();

// What the progress callback last heard; lives in the child only.
int g_pages_done = 0;
int g_revisions_done = 0;

void on_progress(int pages_done, int revisions_done, const char *) {
  g_pages_done = pages_done;
  g_revisions_done = revisions_done;
}

// The library's import of dump into a fresh root, in a child of its own;
// on success the child's message holds the author date it left in its
// environment, so that both libraries can be seen to leave the same one.
ChildReport time_library(const std::string &library, const std::string &dump,
                         const std::string &root) {
  fs::remove_all(root);
  return run_in_child([&](ChildReport &report) {
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      snprintf(report.message, sizeof report.message, "dlopen: %s", dlerror());
      return -1;
    }
    auto import = reinterpret_cast<import_fn>(dlsym(handle, "tessel_import_file"));
    auto last_error = reinterpret_cast<error_fn>(dlsym(handle, "tessel_last_error"));
    if (import == nullptr || last_error == nullptr) {
      snprintf(report.message, sizeof report.message, "%s lacks the import functions",
               library.c_str());
      return -1;
    }
    int rc = import(dump.c_str(), root.c_str(), on_progress);
    report.revisions = static_cast<uint64_t>(g_revisions_done);
    report.pages = static_cast<uint64_t>(g_pages_done);
    if (rc != 0) {
      snprintf(report.message, sizeof report.message, "%s", last_error());
      return rc;
    }
    const char *date = getenv("GIT_AUTHOR_DATE");
    snprintf(report.message, sizeof report.message, "%s", date != nullptr ? date : "(unset)");
    return 0;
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

std::string commit_of(const std::string &repo, const std::string &rev) {
  auto out = command_output({"git", "-C", repo, "rev-parse", "--verify", "-q", rev});
  if (!out) return {};
  std::string s = *out;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

struct Series {
  std::vector<double> seconds;
  double peak = 0;  // MiB, the importing process's own

  void add(double s) { seconds.push_back(s); }
  double min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  std::string all() const {
    std::string out;
    for (double s : seconds) {
      char one[32];
      snprintf(one, sizeof one, "%s%.2f", out.empty() ? "" : ", ", s);
      out += one;
    }
    return out;
  }
};

[[noreturn]] void fail(const std::string &what, const char *message) {
  fprintf(stderr, "library_bench: %s: %s\n", what.c_str(), message);
  exit(1);
}

// The HEAD every import must end at: the first one's, then checked.
void expect_head(std::string &head, const std::string &repo, const std::string &rev,
                 const std::string &what) {
  const std::string got = commit_of(repo, rev);
  if (got.empty()) fail(what, ("no commit at " + rev).c_str());
  if (head.empty()) head = got;
  if (got != head)
    fail(what, (rev + " is " + got + ", not " + head + " as in the first import").c_str());
}

void print_row(const char *name, const Series &s, bool with_memory) {
  char memory[64] = "—";
  if (with_memory) snprintf(memory, sizeof memory, "%.1f MiB", s.peak);
  printf("| %s | %zu | %.2f s | %.2f s | %s | %s |\n", name, s.seconds.size(), s.min(), s.median(),
         s.all().c_str(), memory);
}

[[noreturn]] void usage() {
  fprintf(stderr,
          "usage: library_bench [--runs N] [--previous-runs M] LIBRARY PREVIOUS_LIBRARY "
          "WORK_DIR DUMP\n");
  exit(2);
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 5, previous_runs = 1;
  int i = 1;
  for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
    if (i + 1 >= argc) usage();
    if (strcmp(argv[i], "--runs") == 0)
      runs = atoi(argv[++i]);
    else if (strcmp(argv[i], "--previous-runs") == 0)
      previous_runs = atoi(argv[++i]);
    else
      usage();
  }
  if (runs < 1 || previous_runs < 1 || argc - i != 4) usage();
  // Absolute, since the library is asked to import by path from the child.
  const std::string library = fs::absolute(argv[i]).string();
  const std::string previous = fs::absolute(argv[i + 1]).string();
  const std::string work = fs::absolute(argv[i + 2]).string();
  const std::string dump = fs::absolute(argv[i + 3]).string();
  fs::create_directories(work);
  const std::string stream = work + "/history.fi";
  warm_page_cache(dump);

  ChildReport writer = run_in_child([&](ChildReport &report) {
    return write_floor_stream(dump, work + "/floor-store", stream, report.message,
                              sizeof report.message);
  });
  if (writer.status != 0) fail("writing the floor's stream", writer.message);
  fs::remove_all(work + "/floor-store");
  fprintf(stderr, "dump %s: %.1f MiB; stream of %.1f MiB written in %.2f s\n", dump.c_str(),
          static_cast<double>(file_size_of(dump)) / (1 << 20),
          static_cast<double>(file_size_of(stream)) / (1 << 20), writer.seconds);

  Series fast, slow, floor;
  std::string head, identity;
  uint64_t revisions = 0, pages = 0;
  for (int round = 1; round <= std::max(runs, previous_runs); ++round) {
    if (round <= runs) {
      ChildReport r = time_library(library, dump, work + "/library");
      if (r.status != 0) fail(library, r.message);
      expect_head(head, work + "/library", "HEAD", library);
      if (identity.empty()) identity = r.message;
      if (identity != r.message) fail(library, "left another author date in its environment");
      revisions = r.revisions;
      pages = r.pages;
      fast.add(r.seconds);
      fast.peak = std::max(fast.peak, r.peak_rss_mib);
      warm_page_cache(stream);
      double f = time_floor(stream, work + "/floor");
      if (f < 0) fail("floor", "git fast-import failed on the stream");
      expect_head(head, work + "/floor", "refs/heads/main", "floor");
      floor.add(f);
      fprintf(stderr, "round %d: library %.2f s (peak %.1f MiB), fast-import alone %.2f s\n", round,
              r.seconds, r.peak_rss_mib, f);
    }
    if (round <= previous_runs) {
      ChildReport r = time_library(previous, dump, work + "/previous");
      if (r.status != 0) fail(previous, r.message);
      expect_head(head, work + "/previous", "HEAD", previous);
      if (identity != r.message) fail(previous, "left another author date in its environment");
      slow.add(r.seconds);
      slow.peak = std::max(slow.peak, r.peak_rss_mib);
      fprintf(stderr, "round %d: previous library %.2f s (peak %.1f MiB)\n", round, r.seconds,
              r.peak_rss_mib);
      fs::remove_all(work + "/previous");
    }
  }
  fs::remove(stream);

  printf("dump: %s (%llu bytes, %llu revisions, %llu pages)\n", dump.c_str(),
         static_cast<unsigned long long>(file_size_of(dump)),
         static_cast<unsigned long long>(revisions), static_cast<unsigned long long>(pages));
  printf("HEAD of every import and of fast-import alone's branch: %s\n", head.c_str());
  printf("author date both libraries left in their environment: %s\n\n", identity.c_str());
  printf("| import | runs | min | median | every run | peak memory |\n");
  printf("|---|---|---|---|---|---|\n");
  print_row("previous library (command engine)", slow, true);
  print_row("this library (fast engine)", fast, true);
  print_row("`git fast-import` alone, same stream", floor, false);
  const double speedup = slow.min() / fast.min();
  const double to_floor = fast.min() / floor.min();
  printf("\nprevious / this library: %.1fx by min, %.1fx by median (target >= %.0fx): %s\n",
         speedup, slow.median() / fast.median(), kSpeedupTarget,
         speedup >= kSpeedupTarget ? "met" : "NOT met");
  printf("this library / fast-import alone: %.2fx by min, %.2fx by median (target <= %.2fx): %s\n",
         to_floor, fast.median() / floor.median(), kFloorTarget,
         to_floor <= kFloorTarget ? "met" : "NOT met");
  return 0;
}
