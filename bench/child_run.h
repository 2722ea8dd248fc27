// Runs a piece of work in a forked copy of the benchmark, so that each
// measurement gets a fresh process: its memory peak is its own, not the
// highest of every run before it in the same process.
#pragma once

#include <cstdint>
#include <functional>

struct ChildReport {
  int status = -1;                   // what the work returned; -1 also when the child died
  double seconds = 0;                // wall-clock time of the work, measured in the child
  double peak_rss_mib = 0;           // the child's own peak resident set
  double children_peak_rss_mib = 0;  // the largest of the processes it waited for
  uint64_t revisions = 0;            // filled by the work, when it has them
  uint64_t pages = 0;
  char message[1024] = "";  // filled by the work, when it fails
};

// Forks, runs work(report) in the child and hands its report back; standard
// output is flushed first so that the child cannot write it a second time.
// The child leaves with _exit, skipping this process's exit handlers.
ChildReport run_in_child(const std::function<int(ChildReport &)> &work);
