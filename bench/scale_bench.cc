// Imports large generated dumps with the fast engine, each in a process of
// its own, and prints per dump: the time, revisions per second, the peak
// memory of the import process when the dump has been read (before git
// starts), the import process's overall peak, and the peak of its largest
// git child (git fast-import).
//
//   scale_bench [--read-only] LAYOUT DUMP [DUMP...] -- WORK_DIR
//
// LAYOUT is flat or sharded. With --read-only each dump is only read into
// the store, as an import reads it, and the reading peak printed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "mw_import/import.h"
#include "mw_lexer/lexer.h"
#include "mw_store/store.h"

namespace {

struct figures {
  double seconds = 0;
  unsigned long long revisions = 0, pages = 0;
  double reading_peak_mib = 0, import_peak_mib = 0, git_peak_mib = 0;
};

double children_peak_mib() {
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

double g_reading_peak = 0;

void note_reading_peak(void *, uint64_t, uint64_t) { g_reading_peak = peak_rss_mib(); }

// In the child: one import (or one reading), its figures into `out`.
int measure(bool read_only, page_layout layout, const std::string &dump, const std::string &repo,
            figures *out) {
  char err[2048] = "";
  const double start = now_seconds();
  if (read_only) {
    const std::string work = repo + "/.tessel_tmp";
    unique_store store(mw_store_create(work.c_str()));
    if (!store || mw_lexer_parse(dump.c_str(), store.get(), 1, err, sizeof err, nullptr) != 0) {
      fprintf(stderr, "reading %s failed: %s\n", dump.c_str(), err);
      return 1;
    }
    mw_store_flush_texts(store.get());
    out->revisions = store->revisions.size();
    out->pages = store->pages.size();
    out->reading_peak_mib = peak_rss_mib();
  } else {
    mw_export_report summary;
    mw_import_options options;
    options.report = &summary;
    options.writing.engine = mw_engine::fast;
    options.writing.planning.layout = layout;
    options.watch.on_planned = note_reading_peak;
    if (import_for_bench(dump, repo, options, err, sizeof err) != 0) {
      fprintf(stderr, "import of %s failed: %s\n", dump.c_str(), err);
      return 1;
    }
    out->revisions = summary.revisions;
    out->pages = summary.pages;
    out->reading_peak_mib = g_reading_peak;
  }
  out->seconds = now_seconds() - start;
  out->import_peak_mib = peak_rss_mib();
  out->git_peak_mib = children_peak_mib();
  return 0;
}

// Runs measure in a fresh process, so that each figure of memory is that
// dump's alone.
bool measure_apart(bool read_only, page_layout layout, const std::string &dump,
                   const std::string &repo, figures *out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    figures f;
    int rc = measure(read_only, layout, dump, repo, &f);
    if (rc == 0 && write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) rc = 1;
    _exit(rc);
  }
  close(fds[1]);
  const ssize_t got = read(fds[0], out, sizeof *out);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return got == static_cast<ssize_t>(sizeof *out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool read_only = false;
  if (!args.empty() && args[0] == "--read-only") {
    read_only = true;
    args.erase(args.begin());
  }
  auto separator = std::find(args.begin(), args.end(), "--");
  if (args.size() < 4 || separator == args.end() || separator + 2 != args.end() ||
      (args[0] != "flat" && args[0] != "sharded")) {
    fprintf(stderr, "usage: scale_bench [--read-only] flat|sharded DUMP [DUMP...] -- WORK_DIR\n");
    return 2;
  }
  const page_layout layout = args[0] == "sharded" ? page_layout::sharded : page_layout::flat;
  const std::string work = args.back();
  for (auto dump = args.begin() + 1; dump != separator; ++dump) {
    const std::string repo =
        work + "/" + args[0] + "-" + std::filesystem::path(*dump).stem().string();
    std::filesystem::remove_all(repo);
    std::filesystem::create_directories(repo);
    warm_page_cache(*dump);
    figures f;
    if (!measure_apart(read_only, layout, *dump, repo, &f)) return 1;
    std::filesystem::remove_all(repo);
    if (read_only)
      printf(
          "%-22s read only  revisions %8llu  pages %8llu  time %8.2f s  "
          "reading peak %7.1f MiB\n",
          std::filesystem::path(*dump).filename().c_str(), f.revisions, f.pages, f.seconds,
          f.reading_peak_mib);
    else
      printf(
          "%-22s %-8s revisions %8llu  pages %8llu  time %8.2f s  %9.0f rev/s  "
          "reading peak %7.1f MiB  import peak %7.1f MiB  git fast-import peak %7.1f MiB\n",
          std::filesystem::path(*dump).filename().c_str(), args[0].c_str(), f.revisions, f.pages,
          f.seconds, static_cast<double>(f.revisions) / f.seconds, f.reading_peak_mib,
          f.import_peak_mib, f.git_peak_mib);
    fflush(stdout);
  }
  return 0;
}
