// Imports a generated wiki whose uploads carry most of its bytes, through
// the tool (`tessel import --files`), beside `git fast-import` alone fed
// the same commits with the same blobs from the same upload folder, runs
// interleaved, best of each. While each runs, the anonymous resident memory
// (RssAnon) of tessel and of every git process under it is sampled from
// /proc: what each needs, without the pack pages git maps.
//
//   upload_bench --tessel PATH --data DIR [--versions N] [--bytes N]
//                [--largest N] [--runs N]
//
// DIR receives the dump (uploads.sql) and its hashed upload folder (files/)
// once; they are made again only when missing. Half the versions are
// current, half superseded; one file of --largest bytes shows that memory
// does not follow the largest file.
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "gen_dump/checksums.h"

namespace {

// One version of an uploaded file, as both the dump and the baseline stream describe it. A
// non-empty archive marks a superseded version, which goes to the oldimage rows and lives under
// archive/. time and epoch name the same instant in two forms. sha1 stays empty when prepare finds
// the dump already made.
struct upload_version {
  std::string name;     // Name.ext
  std::string archive;  // "" for a current version
  std::string time;     // YYYYMMDDHHMMSS
  int64_t epoch = 0;    // the same, in seconds
  std::string sha1;     // base 36
  uint64_t size = 0;
  std::string path;  // under the upload folder
};

// The defaults are 10000 versions, 1 GiB in all and a largest file of 64 MiB, best of 3 runs.
// parse rejects versions of 1 or less and bytes not above largest.
struct bench_options {
  std::string tessel;
  std::string data;
  uint64_t versions = 10000;
  uint64_t bytes = uint64_t{1} << 30;
  uint64_t largest = uint64_t{64} << 20;
  int runs = 3;
};

// Three shift-and-xor steps on the caller's state, which is changed in place and returned. The
// same seed always gives the same sequence, so the plan and the files come out alike on every run.
// A zero state stays zero.
uint64_t next_random(uint64_t &state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// A digest of bytes that arrive in blocks.
class digest {
 public:
  // Aborts when OpenSSL cannot create or initialise the context, so add and finish never work on a
  // null one. Copying is deleted because the object owns ctx_ and frees it once.
  explicit digest(const EVP_MD *kind) : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ == nullptr || EVP_DigestInit_ex(ctx_, kind, nullptr) != 1) abort();
  }
  ~digest() { EVP_MD_CTX_free(ctx_); }
  digest(const digest &) = delete;
  digest &operator=(const digest &) = delete;
  void add(const void *bytes, size_t n) { EVP_DigestUpdate(ctx_, bytes, n); }
  std::vector<unsigned char> finish() {
    std::vector<unsigned char> out(EVP_MAX_MD_SIZE);
    unsigned n = 0;
    EVP_DigestFinal_ex(ctx_, out.data(), &n);
    out.resize(n);
    return out;
  }

 private:
  EVP_MD_CTX *ctx_;
};

// Takes the first byte of the name's MD5 as two hex digits and makes a two-level path: the first
// digit, then both. A first byte of 0x3f gives "3/3f".
std::string hashed_dir(const std::string &name) {
  digest md5(EVP_md5());
  md5.add(name.data(), name.size());
  char hex[3];
  snprintf(hex, sizeof hex, "%02x", md5.finish()[0]);
  return std::string(1, hex[0]) + "/" + hex;
}

// Uses the same base as epoch in plan_versions, so the text and the seconds agree. The UTC result
// is 14 digits, which fits text[16] with its terminator.
std::string mw_time(uint64_t seconds_after_2020) {
  const time_t t = static_cast<time_t>(1577836800 + seconds_after_2020);
  tm parts{};
  gmtime_r(&t, &parts);
  char text[16];
  strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
  return text;
}

// Creates every prefix that ends before a slash, then the whole path. For "a/b/c" that is "a",
// "a/b", "a/b/c". The search starts at index 1, so a leading slash never yields an empty prefix.
// mkdir failures, such as a folder that already exists, are ignored.
void make_dirs(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
  mkdir(path.c_str(), 0755);
}

// Writes size pseudo-random bytes (incompressible, as photos are) and
// returns their SHA-1 in base 36.
std::string write_file(const std::string &path, uint64_t size, uint64_t seed) {
  // An open failure ends the whole program with status 2.
  FILE *out = fopen(path.c_str(), "wb");
  if (out == nullptr) {
    perror(path.c_str());
    exit(2);
  }
  digest sha1(EVP_sha1());
  // 8192 words make 64 KiB per block. Each pass refills the whole block but writes and hashes only
  // min(left, 65536) bytes: 100000 bytes go out as 65536, then 34464.
  std::vector<uint64_t> block(8192);
  uint64_t state = seed * 2654435761u + 1;
  for (uint64_t left = size; left > 0;) {
    for (uint64_t &word : block) word = next_random(state);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size() * 8));
    fwrite(block.data(), 1, n, out);
    sha1.add(block.data(), n);
    left -= n;
  }
  fclose(out);
  // The string takes exactly the 31 characters base36_31 fills, with no terminator expected.
  char base36[31];
  gen_dump::base36_31(sha1.finish().data(), base36);
  return std::string(base36, sizeof base36);
}

std::vector<upload_version> plan_versions(const bench_options &o) {
  std::vector<upload_version> versions;
  // Gives each file up to two versions, an old one first and then the current one, so there are
  // ceil(versions / 2) files.
  const uint64_t files = (o.versions + 1) / 2;
  // Every size is drawn from 1 to 2 * average, so the sizes sum to about bytes - largest, with
  // largest added once.
  const uint64_t average = (o.bytes - o.largest) / std::max<uint64_t>(o.versions, 1);
  uint64_t state = 88172645463325252u;
  for (uint64_t f = 0; f < files; ++f) {
    char name[64];
    snprintf(name, sizeof name, "Photo_%06" PRIu64 ".jpg", f);
    // Files are 600 s apart and a file's two versions 60 s apart.
    const uint64_t base = f * 600;
    for (int v = 0; v < 2 && versions.size() < o.versions; ++v) {
      upload_version u;
      u.name = name;
      u.time = mw_time(base + static_cast<uint64_t>(v) * 60);
      u.epoch = 1577836800 + static_cast<int64_t>(base) + v * 60;
      // File 0's second version, its current one, is the single file of --largest bytes. parse's
      // versions > 1 guarantees it exists.
      u.size = f == 0 && v == 1 ? o.largest : 1 + next_random(state) % (2 * average);
      // A version is old only if room remains for a current one after it. For 5 versions, files 0
      // and 1 each get an old and a current version, and file 2 only a current one.
      const bool old = v == 0 && versions.size() + 1 < o.versions;
      if (old) {
        // The archive name carries the time of the version that replaced this one (base + 60),
        // then "!" and the name.
        u.archive = mw_time(base + 60) + "!" + u.name;
        u.path = "archive/" + hashed_dir(u.name) + "/" + u.archive;
      } else {
        u.path = hashed_dir(u.name) + "/" + u.name;
      }
      versions.push_back(u);
      if (!old) break;
    }
  }
  return versions;
}

// Quotes without escaping. The generated names, times, archive names and base-36 digests hold no
// quote.
std::string sql_quote(const std::string &text) { return "'" + text + "'"; }

// Each CREATE TABLE lists the columns in the order the INSERT rows below fill them.
void write_dump(const std::string &path, const std::vector<upload_version> &versions) {
  std::ofstream out(path);
  out << "-- MySQL dump 10.19  Distrib 10.11.6-MariaDB\n"
         "CREATE TABLE `page` (`page_id` int(10) unsigned NOT NULL, `page_namespace` int(11) "
         "NOT NULL, `page_title` varbinary(255) NOT NULL, `page_is_redirect` tinyint(3) unsigned "
         "NOT NULL DEFAULT 0);\n"
         "CREATE TABLE `revision` (`rev_id` int(10) unsigned NOT NULL, `rev_page` int(10) "
         "unsigned NOT NULL, `rev_text_id` int(10) unsigned NOT NULL, `rev_comment` "
         "varbinary(767) NOT NULL, `rev_user` int(10) unsigned NOT NULL DEFAULT 0, "
         "`rev_user_text` varbinary(255) NOT NULL DEFAULT '', `rev_timestamp` binary(14) NOT "
         "NULL DEFAULT '', `rev_minor_edit` tinyint(3) unsigned NOT NULL DEFAULT 0, "
         "`rev_deleted` tinyint(3) unsigned NOT NULL DEFAULT 0);\n"
         "CREATE TABLE `text` (`old_id` int(10) unsigned NOT NULL, `old_text` mediumblob NOT "
         "NULL, `old_flags` tinyblob NOT NULL);\n"
         "CREATE TABLE `image` (`img_name` varbinary(255) NOT NULL DEFAULT '', `img_size` "
         "int(10) unsigned NOT NULL DEFAULT 0, `img_description` varbinary(767) NOT NULL, "
         "`img_user` int(10) unsigned NOT NULL DEFAULT 0, `img_user_text` varbinary(255) NOT "
         "NULL, `img_timestamp` varbinary(14) NOT NULL DEFAULT '', `img_sha1` varbinary(32) NOT "
         "NULL DEFAULT '');\n"
         "CREATE TABLE `oldimage` (`oi_name` varbinary(255) NOT NULL DEFAULT '', "
         "`oi_archive_name` varbinary(255) NOT NULL DEFAULT '', `oi_size` int(10) unsigned NOT "
         "NULL DEFAULT 0, `oi_description` varbinary(767) NOT NULL, `oi_user` int(10) unsigned "
         "NOT NULL DEFAULT 0, `oi_user_text` varbinary(255) NOT NULL, `oi_timestamp` binary(14) "
         "NOT NULL DEFAULT '', `oi_deleted` tinyint(3) unsigned NOT NULL DEFAULT 0, `oi_sha1` "
         "varbinary(32) NOT NULL DEFAULT '');\n";
  // One File page a file, its one revision made as the first version was
  // uploaded; the rows go out in statements of a few hundred, as
  // mysqldump's extended inserts do.
  std::vector<const upload_version *> firsts;
  // A file's versions are adjacent in plan order, so comparing with the last pointer kept picks
  // each file's first version.
  for (const upload_version &u : versions)
    if (firsts.empty() || firsts.back()->name != u.name) firsts.push_back(&u);
  // Batches rows 500 to an INSERT: 1200 rows become statements of 500, 500 and 200.
  auto statements = [&](const char *table, size_t count, auto &&row) {
    for (size_t i = 0; i < count; i += 500) {
      out << "INSERT INTO `" << table << "` VALUES ";
      for (size_t j = i; j < std::min(count, i + 500); ++j) out << (j > i ? "," : "") << row(j);
      out << ";\n";
    }
  };
  statements("page", firsts.size(), [&](size_t i) {
    return "(" + std::to_string(i + 1) + ",6," + sql_quote(firsts[i]->name) + ",0)";
  });
  // rev_id, rev_page and rev_text_id are all i + 1, which ties row i of page, revision and text
  // together.
  statements("revision", firsts.size(), [&](size_t i) {
    return "(" + std::to_string(i + 1) + "," + std::to_string(i + 1) + "," + std::to_string(i + 1) +
           ",'Describe the photo',2,'Uploader'," + sql_quote(firsts[i]->time) + ",0,0)";
  });
  statements("text", firsts.size(), [&](size_t i) {
    return "(" + std::to_string(i + 1) + ",'A photo of place " + std::to_string(i) + ".','utf-8')";
  });
  std::vector<const upload_version *> current, old;
  for (const upload_version &u : versions) (u.archive.empty() ? current : old).push_back(&u);
  // The sha1 values are the ones write_file returned. write_dump runs only when prepare has just
  // written the files, so these are never empty.
  statements("image", current.size(), [&](size_t i) {
    const upload_version &u = *current[i];
    return "(" + sql_quote(u.name) + "," + std::to_string(u.size) +
           ",'A better shot',2,'Uploader'," + sql_quote(u.time) + "," + sql_quote(u.sha1) + ")";
  });
  statements("oldimage", old.size(), [&](size_t i) {
    const upload_version &u = *old[i];
    return "(" + sql_quote(u.name) + "," + sql_quote(u.archive) + "," + std::to_string(u.size) +
           ",'First shot',2,'Uploader'," + sql_quote(u.time) + ",0," + sql_quote(u.sha1) + ")";
  });
  out << "-- Dump completed on 2026-12-13 12:00:00\n";
}

// Makes the dump and its upload folder unless they are there already.
std::vector<upload_version> prepare(const bench_options &o) {
  // Whether the data is already made is judged only by a non-empty dump. In that case no upload is
  // rewritten and every sha1 stays empty. The folders are still created, and seeds still advance
  // one per version, so version k always gets seed k + 1.
  std::vector<upload_version> versions = plan_versions(o);
  const std::string dump = o.data + "/uploads.sql";
  const bool made = file_size_of(dump) > 0;
  uint64_t seed = 1;
  for (upload_version &u : versions) {
    const std::string path = o.data + "/files/" + u.path;
    make_dirs(path.substr(0, path.rfind('/')));
    u.sha1 = made ? "" : write_file(path, u.size, seed);
    ++seed;
  }
  if (!made) write_dump(dump, versions);
  // Warms every upload file, so both contenders read the uploads from the cache.
  for (const upload_version &u : versions) warm_page_cache(o.data + "/files/" + u.path);
  return versions;
}

// The anonymous resident memory of one process, in KiB; 0 once it is gone.
uint64_t rss_anon_kib(pid_t pid) {
  // The value follows the 8-character "RssAnon:" prefix, and strtoull skips the spaces before it.
  // A process that is gone has no file to open, so this yields 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::strtoull(line.c_str() + 8, nullptr, 10);
  return 0;
}

// Every process below pid, through /proc's lists of children.
void descendants(pid_t pid, std::vector<pid_t> &out) {
  // Children are listed per thread, so the walk reads every task's children file. It recurses
  // depth-first, appending each pid before its own descendants. A process that exits mid-walk
  // simply contributes nothing.
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR *tasks = opendir(dir.c_str());
  if (tasks == nullptr) return;
  while (dirent *task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(dir + "/" + task->d_name + "/children");
    pid_t child = 0;
    while (list >> child) {
      out.push_back(child);
      descendants(child, out);
    }
  }
  closedir(tasks);
}

struct measured_run {
  // The default of -1 makes a default-built run count as failed. The run functions return {} on
  // setup failure, and main's best-of selection starts from it.
  double seconds = -1;           // negative: the run failed
  double own_peak_mib = 0;       // the process started
  double children_peak_mib = 0;  // the largest of the processes under it
};

// Samples the memory of pid and of the processes under it every 10 ms
// until stopped.
class memory_sampler {
 public:
  // thread_ is declared last, so pid_, done_ and the peaks are initialised before the thread
  // starts reading them. The peaks are plain integers and must be read only after stop has joined
  // the thread. The destructor stops too, so the thread is never left joinable.
  explicit memory_sampler(pid_t pid) : pid_(pid), thread_([this] { sample(); }) {}
  ~memory_sampler() { stop(); }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  double own_mib() const { return static_cast<double>(own_) / 1024; }
  double children_mib() const { return static_cast<double>(children_) / 1024; }

 private:
  // Keeps maxima of samples taken 10 ms apart, so a shorter spike can be missed. children_ is the
  // largest single process under pid, not their sum.
  void sample() {
    while (!done_) {
      own_ = std::max(own_, rss_anon_kib(pid_));
      std::vector<pid_t> below;
      descendants(pid_, below);
      for (pid_t p : below) children_ = std::max(children_, rss_anon_kib(p));
      usleep(10000);
    }
  }
  pid_t pid_;
  std::atomic<bool> done_{false};
  uint64_t own_ = 0, children_ = 0;
  std::thread thread_;
};

// The child's stdout goes to /dev/null and its stdin comes from stdin_fd, or /dev/null when that
// is -1. stderr is inherited. A failed exec exits with 127, which exited_well counts as failure.
pid_t spawn(const std::vector<std::string> &argv, int stdin_fd) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(stdin_fd >= 0 ? stdin_fd : null_fd, 0);
    dup2(null_fd, 1);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Retries on EINTR. Only a normal exit with status 0 counts as success.
bool exited_well(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool fresh_bare_repository(const std::string &repo) {
  return time_command({"rm", "-rf", repo}) >= 0 &&
         time_command({"git", "init", "-q", "--bare", repo}) >= 0;
}

// Waits for pid and gives its time from start and the peaks sampled.
measured_run finished_run(pid_t pid, memory_sampler &sampler, double start) {
  // Waits before stopping the sampler, so sampling covers the whole run. On failure seconds stays
  // -1. The time includes fork and exec, since start is taken before spawn.
  measured_run run;
  const bool ok = exited_well(pid);
  sampler.stop();
  if (ok) run.seconds = now_seconds() - start;
  run.own_peak_mib = sampler.own_mib();
  run.children_peak_mib = sampler.children_mib();
  return run;
}

measured_run run_tessel(const bench_options &o, const std::string &repo) {
  if (!fresh_bare_repository(repo)) return {};
  const double start = now_seconds();
  const pid_t pid =
      spawn({o.tessel, "import", "--files", o.data + "/files", o.data + "/uploads.sql", repo}, -1);
  memory_sampler sampler(pid);
  return finished_run(pid, sampler, start);
}

// git fast-import alone, fed the same commits (every upload version's
// bytes read from the upload folder, every page's text, the upload before
// the revision of its second) through a pipe.
measured_run run_baseline(const bench_options &o, const std::vector<upload_version> &versions,
                          const std::string &repo) {
  if (!fresh_bare_repository(repo)) return {};
  const double start = now_seconds();
  int ends[2];
  // The read end still becomes git's stdin, because dup2 clears close-on-exec on the copy.
  if (pipe2(ends, O_CLOEXEC) != 0) return {};  // git must not hold the writing end
  const pid_t pid = spawn({"git", "-C", repo, "fast-import", "--quiet"}, ends[0]);
  close(ends[0]);
  memory_sampler sampler(pid);
  FILE *out = fdopen(ends[1], "wb");
  std::vector<char> buffer(1 << 20);
  std::string previous;
  size_t page = 0;
  for (const upload_version &u : versions) {
    const char *message = u.archive.empty() ? "A better shot\n" : "First shot\n";
    // Each version is a commit whose blob is streamed inline at its exact size, followed by the
    // newline fast-import allows after data.
    fprintf(out,
            "commit refs/heads/main\ncommitter Uploader <Uploader@wiki.invalid> %" PRId64
            " +0000\ndata %zu\n%sM 100644 inline File/%s\ndata %" PRIu64 "\n",
            u.epoch, strlen(message), message, u.name.c_str(), u.size);
    FILE *in = fopen((o.data + "/files/" + u.path).c_str(), "rb");
    if (in == nullptr) break;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), in)) > 0;)
      fwrite(buffer.data(), 1, n, out);
    fclose(in);
    fputc('\n', out);
    // After the first version of each file comes the page's own commit. "data 19" is the length of
    // "Describe the photo\n", and page counts in the order the dump's text rows use.
    if (u.name != previous) {
      const std::string text = "A photo of place " + std::to_string(page++) + ".";
      fprintf(out,
              "commit refs/heads/main\ncommitter Uploader <Uploader@wiki.invalid> %" PRId64
              " +0000\ndata 19\nDescribe the photo\nM 100644 inline File/%s.wiki\ndata %zu\n%s\n",
              u.epoch, u.name.c_str(), text.size(), text.c_str());
      previous = u.name;
    }
  }
  // Closing the pipe gives fast-import end of input, which lets it finish and exit.
  fclose(out);
  return finished_run(pid, sampler, start);
}

bool parse(int argc, char **argv, bench_options &o) {
  // Reads key-value pairs. An odd argc is required below, so a trailing key without a value fails:
  // for argc 4 the loop stops after one pair and argc % 2 is 0.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const char *value = argv[i + 1];
    if (key == "--tessel")
      o.tessel = value;
    else if (key == "--data")
      o.data = value;
    else if (key == "--versions")
      o.versions = std::strtoull(value, nullptr, 10);
    else if (key == "--bytes")
      o.bytes = std::strtoull(value, nullptr, 10);
    else if (key == "--largest")
      o.largest = std::strtoull(value, nullptr, 10);
    else if (key == "--runs")
      o.runs = std::atoi(value);
    else
      return false;
  }
  // Non-numeric values parse as 0 and are rejected here, except --largest, where 0 still passes.
  return argc % 2 == 1 && !o.tessel.empty() && !o.data.empty() && o.versions > 1 &&
         o.bytes > o.largest && o.runs > 0;
}

}  // namespace

int main(int argc, char **argv) {
  bench_options o;
  if (!parse(argc, argv, o)) {
    fprintf(stderr,
            "usage: upload_bench --tessel PATH --data DIR [--versions N] [--bytes N] "
            "[--largest N] [--runs N]\n");
    return 2;
  }
  make_dirs(o.data);
  const std::vector<upload_version> versions = prepare(o);
  uint64_t total = 0;
  for (const upload_version &u : versions) total += u.size;
  printf("%zu upload versions, %.0f MiB, the largest %.0f MiB\n", versions.size(),
         static_cast<double>(total) / (1 << 20), static_cast<double>(o.largest) / (1 << 20));
  measured_run best_tessel, best_git;
  // Each round runs the baseline, then tessel, each into a repository made afresh.
  for (int r = 0; r < o.runs; ++r) {
    const measured_run git = run_baseline(o, versions, o.data + "/repo-git");
    const measured_run tessel = run_tessel(o, o.data + "/repo-tessel");
    if (git.seconds < 0 || tessel.seconds < 0) {
      fprintf(stderr, "run %d failed: git %.1f s, tessel %.1f s\n", r + 1, git.seconds,
              tessel.seconds);
      return 1;
    }
    printf(
        "run %d: git fast-import alone %.2f s (git %.0f MiB); tessel %.2f s (tessel %.0f MiB, "
        "git %.0f MiB)\n",
        r + 1, git.seconds, git.own_peak_mib, tessel.seconds, tessel.own_peak_mib,
        tessel.children_peak_mib);
    // A best of -1 means none yet, so the first run is always taken. The peaks printed belong to
    // the fastest run, not the highest seen.
    if (best_git.seconds < 0 || git.seconds < best_git.seconds) best_git = git;
    if (best_tessel.seconds < 0 || tessel.seconds < best_tessel.seconds) best_tessel = tessel;
  }
  printf(
      "| upload versions | bytes | git fast-import alone | tessel | ratio | tessel peak | git peak "
      "|\n|---|---|---|---|---|---|---|\n");
  // The ratio is tessel's best time over git fast-import's best time.
  printf("| %zu | %.0f MiB | %.2f s | %.2f s | %.2fx | %.0f MiB | %.0f MiB |\n", versions.size(),
         static_cast<double>(total) / (1 << 20), best_git.seconds, best_tessel.seconds,
         best_tessel.seconds / best_git.seconds, best_tessel.own_peak_mib,
         best_tessel.children_peak_mib);
  return 0;
}
