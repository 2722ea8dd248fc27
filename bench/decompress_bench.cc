// Reading compressed dumps on every core, measured in one run beside the
// decompressors alone:
//
//   decompress_bench [--runs N] [--threads N] [--work DIR] FILE...
//     for each file (.bz2, .xz or .7z, told by its first bytes): the
//     decompressor alone, writing to /dev/null (.bz2: `bzip2 -dc` and
//     `lbzip2 -dc -n N`; .xz: `xz -dc -TN`; .7z: `7z e -so`), then tessel's
//     inspection and the reading phase of an import (records built, texts
//     spooled to DIR) with the tool's parallel decoding (--threads N, all
//     cores by default), and the inspection in one thread as the library
//     reads, interleaved, best of N runs each (page-cached files).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "mw_inspect/inspect.h"
#include "mw_reader/read_dump.h"
#include "mw_source/compressed_source.h"
#include "mw_source/parallel_decoding.h"
#include "mw_store/store.h"

namespace {

struct baseline {
  std::string name;
  std::vector<std::string> argv;
};

std::vector<baseline> baselines_for(const std::string &path, unsigned threads) {
  uint8_t head[kCompressionMagicSize] = {};
  if (FILE *f = fopen(path.c_str(), "rb")) {
    (void)!fread(head, 1, sizeof head, f);
    fclose(f);
  }
  const std::string n = std::to_string(threads);
  switch (detect_compression(head, sizeof head)) {
    case compression::bzip2:
      return {{"bzip2 -dc", {"bzip2", "-dc", path}},
              {"lbzip2 -dc -n " + n, {"lbzip2", "-dc", "-n", n, path}}};
    case compression::xz: return {{"xz -dc -T" + n, {"xz", "-dc", "-T" + n, path}}};
    case compression::seven_zip: return {{"7z e -so", {"7z", "e", "-so", path}}};
    default: return {};
  }
}

double time_inspection(const std::string &path, unsigned threads) {
  set_decoding_threads(threads);
  const double start = now_seconds();
  char err[2048] = "";
  const char *report = mw_inspect_dump(path.c_str(), err, sizeof err);
  const double elapsed = now_seconds() - start;
  set_decoding_threads(1);
  if (strcmp(report, "{}") == 0) {
    fprintf(stderr, "inspection of %s failed: %s\n", path.c_str(), err);
    return -1;
  }
  return elapsed;
}

double time_reading(const std::string &path, unsigned threads, const std::string &work) {
  set_decoding_threads(threads);
  std::filesystem::remove_all(work);
  const double start = now_seconds();
  double elapsed = -1;
  {
    unique_store store(mw_store_create(work.c_str()));
    mw_failure failure;
    if (mw_read_dump(path.c_str(), store.get(), 1, &failure) == 0 &&
        mw_store_flush_texts(store.get()) == 0)
      elapsed = now_seconds() - start;
    else
      fprintf(stderr, "reading %s failed: %s\n", path.c_str(), failure.user_message().c_str());
  }
  set_decoding_threads(1);
  std::filesystem::remove_all(work);
  return elapsed;
}

void keep_best(double t, double *best) {
  if (t >= 0 && (*best < 0 || t < *best)) *best = t;
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 3;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::string work = "/tmp/decompress-bench-work";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc)
      runs = atoi(argv[++i]);
    else if (arg == "--threads" && i + 1 < argc)
      threads = static_cast<unsigned>(atoi(argv[++i]));
    else if (arg == "--work" && i + 1 < argc)
      work = argv[++i];
    else
      files.push_back(arg);
  }
  if (files.empty() || runs < 1 || threads < 1) {
    fprintf(stderr, "usage: decompress_bench [--runs N] [--threads N] [--work DIR] FILE...\n");
    return 2;
  }
  printf("cores used: %u, best of %d runs\n\n", threads, runs);
  for (const std::string &path : files) {
    warm_page_cache(path);
    const std::vector<baseline> bases = baselines_for(path, threads);
    std::vector<double> base_best(bases.size(), -1);
    double inspect = -1, reading = -1, inspect_alone = -1;
    for (int r = 0; r < runs; ++r) {
      for (size_t b = 0; b < bases.size(); ++b) {
        const double t = time_command(bases[b].argv);
        if (t < 0) {
          fprintf(stderr, "%s failed on %s\n", bases[b].name.c_str(), path.c_str());
          return 1;
        }
        keep_best(t, &base_best[b]);
      }
      keep_best(time_inspection(path, threads), &inspect);
      keep_best(time_reading(path, threads, work), &reading);
      keep_best(time_inspection(path, 1), &inspect_alone);
    }
    if (inspect < 0 || reading < 0 || inspect_alone < 0) return 1;
    printf("%s (%.1f MB)\n", path.c_str(), static_cast<double>(file_size_of(path)) / 1e6);
    for (size_t b = 0; b < bases.size(); ++b)
      printf("  %-34s %8.2f s\n", bases[b].name.c_str(), base_best[b]);
    auto against = [&](double t) {
      std::string s;
      for (size_t b = 0; b < bases.size(); ++b) {
        char part[64];
        snprintf(part, sizeof part, "  %.2fx %s", t / base_best[b], bases[b].name.c_str());
        s += part;
      }
      return s;
    };
    printf("  %-34s %8.2f s %s\n", "tessel inspect", inspect, against(inspect).c_str());
    printf("  %-34s %8.2f s %s\n", "tessel import, reading phase", reading,
           against(reading).c_str());
    printf("  %-34s %8.2f s %s\n", "tessel inspect, one thread", inspect_alone,
           against(inspect_alone).c_str());
  }
  return 0;
}
