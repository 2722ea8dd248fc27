// The XML reader's speed, measured in one run beside a reference:
//
//   xml_bench inspect [--runs N] EXPORT...
//     tessel's inspection of each export beside expat's own xmlwf (a
//     well-formedness check of the same file, page-cached), interleaved,
//     best of N each.
//   xml_bench import [--runs N] SQL_DUMP XML_EXPORT [WORK_DIR]
//     the reading phase of an import of the same wiki's SQL dump and XML
//     export: what mw_import_dump does before the first commit (the file
//     read, records built, every text spooled to WORK_DIR), interleaved,
//     best of N each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "mw_inspect/inspect.h"
#include "mw_reader/read_dump.h"
#include "mw_store/store.h"

namespace {

int inspect(int runs, const std::vector<std::string> &exports) {
  printf("%-36s %10s %12s %12s %8s %9s\n", "export", "MB", "xmlwf MB/s", "tessel MB/s", "ratio",
         "peak MiB");
  for (const std::string &path : exports) {
    warm_page_cache(path);
    const double mb = static_cast<double>(file_size_of(path)) / 1e6;
    double xmlwf = 1e30, ours = 1e30;
    for (int r = 0; r < runs; ++r) {
      const double t = time_command({"xmlwf", path});
      if (t < 0) {
        fprintf(stderr, "xmlwf failed on %s\n", path.c_str());
        return 1;
      }
      if (t < xmlwf) xmlwf = t;
      const double start = now_seconds();
      char err[2048] = "";
      const char *report = mw_inspect_dump(path.c_str(), err, sizeof err);
      const double elapsed = now_seconds() - start;
      if (strcmp(report, "{}") == 0) {
        fprintf(stderr, "inspection of %s failed: %s\n", path.c_str(), err);
        return 1;
      }
      if (elapsed < ours) ours = elapsed;
    }
    printf("%-36s %10.1f %12.1f %12.1f %7.2fx %9.1f\n", path.c_str(), mb, mb / xmlwf, mb / ours,
           ours / xmlwf, peak_rss_mib());
  }
  return 0;
}

// Seconds to read the dump into a fresh store in import mode, or < 0.
double read_seconds(const std::string &dump, const std::string &work, uint64_t *revisions) {
  std::filesystem::remove_all(work);
  unique_store store(mw_store_create(work.c_str()));
  mw_failure failure;
  const double start = now_seconds();
  if (mw_read_dump(dump.c_str(), store.get(), 1, &failure) != 0 ||
      mw_store_flush_texts(store.get()) != 0) {
    fprintf(stderr, "reading %s failed: %s\n", dump.c_str(), failure.library_message().c_str());
    return -1;
  }
  const double elapsed = now_seconds() - start;
  *revisions = store->revisions.size();
  return elapsed;
}

int import(int runs, const std::string &sql, const std::string &xml, const std::string &work) {
  std::filesystem::create_directories(work);
  warm_page_cache(sql);
  warm_page_cache(xml);
  double best[2] = {1e30, 1e30};
  uint64_t revisions[2] = {0, 0};
  const std::string dumps[2] = {sql, xml};
  for (int r = 0; r < runs; ++r) {
    for (int i = 0; i < 2; ++i) {
      const double t = read_seconds(dumps[i], work + "/spool", &revisions[i]);
      if (t < 0) return 1;
      if (t < best[i]) best[i] = t;
    }
  }
  std::filesystem::remove_all(work + "/spool");
  printf("%-5s %10s %10s %12s %14s %9s\n", "dump", "MB", "revisions", "reading s", "revisions/s",
         "peak MiB");
  for (int i = 0; i < 2; ++i) {
    const double mb = static_cast<double>(file_size_of(dumps[i])) / 1e6;
    printf("%-5s %10.1f %10llu %12.2f %14.0f %9.1f\n", i == 0 ? "SQL" : "XML", mb,
           static_cast<unsigned long long>(revisions[i]), best[i],
           static_cast<double>(revisions[i]) / best[i], peak_rss_mib());
  }
  printf("reading phase, XML over SQL: %.2fx\n", best[1] / best[0]);
  return 0;
}

int usage() {
  fprintf(stderr,
          "usage: xml_bench inspect [--runs N] EXPORT...\n"
          "       xml_bench import [--runs N] SQL_DUMP XML_EXPORT [WORK_DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  int runs = 3;
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = atoi(argv[++i]);
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (runs < 1) return usage();
  if (mode == "inspect" && !args.empty()) return inspect(runs, args);
  if (mode == "import" && (args.size() == 2 || args.size() == 3))
    return import(runs, args[0], args[1], args.size() == 3 ? args[2] : "/tmp/tessel_xml_bench");
  return usage();
}
