/*
 * Forks the benchmark, runs a piece of work in the child and carries its ChildReport back to the
 * parent over a pipe as raw bytes. The child times the work and reads its own and its waited-for
 * children's peak memory afterwards; the parent reads exactly one report, reaps the child, and
 * returns a report with status -1 and a message when the pipe, the fork or the report fails.
 */
#include "child_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <type_traits>

#include "bench_util.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

static_assert(std::is_trivially_copyable_v<ChildReport>, "the report crosses a pipe as bytes");

namespace {

double max_rss_mib(int who) {
  rusage ru{};
  getrusage(who, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void run_and_report(const std::function<int(ChildReport &)> &work, int out_fd) {
  ChildReport report;
  const double start = now_seconds();
  try {
    report.status = work(report);
  } catch (const std::exception &e) {
    report.status = -1;
    snprintf(report.message, sizeof report.message, "exception: %s", e.what());
  }
  report.seconds = now_seconds() - start;
  report.peak_rss_mib = max_rss_mib(RUSAGE_SELF);
  // RUSAGE_CHILDREN covers only descendants the child has waited for, such as commands run through
  // spawn_and_wait.
  report.children_peak_rss_mib = max_rss_mib(RUSAGE_CHILDREN);
  write_all(out_fd, &report, sizeof report);
}

}  // namespace

ChildReport run_in_child(const std::function<int(ChildReport &)> &work) {
  ChildReport failed;
  int ends[2];
  if (pipe(ends) != 0) {
    snprintf(failed.message, sizeof failed.message, "pipe: %s", strerror(errno));
    return failed;
  }
  unique_fd read_end(ends[0]), write_end(ends[1]);
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    snprintf(failed.message, sizeof failed.message, "fork: %s", strerror(errno));
    return failed;
  }
  if (pid == 0) {
    read_end.reset();
    run_and_report(work, write_end.get());
    _exit(0);
  }
  // The parent must drop its write end, or a child that dies before writing would leave the read
  // below waiting forever.
  write_end.reset();
  ChildReport report;
  size_t got = 0;
  auto *bytes = reinterpret_cast<char *>(&report);
  while (got < sizeof report) {
    ssize_t n = read(read_end.get(), bytes + got, sizeof report - got);
    if (n < 0 && errno == EINTR) continue;
    // 0 means the child closed the pipe early; the short count is caught after the wait.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (got != sizeof report) {
    snprintf(failed.message, sizeof failed.message,
             "the measuring child ended without a report (wait status %d)", status);
    return failed;
  }
  return report;
}
