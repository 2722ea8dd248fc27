// Faults from outside the dump: the store cannot grow, the spool's file
// system is full, git dies in the middle. Each import ends with -1 and a
// message that names the cause, and no commit holds a file cut short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mw_import/import.h"
#include "mw_store/growable_array.h"
#include "support/import_call.h"
#include "support/test_dumps.h"
#include "support/test_support.h"
#include "tessel.h"

namespace {

using testing_support::TempDir;

class ScopedPath {
 public:
  explicit ScopedPath(const std::string &first) {
    const char *old = getenv("PATH");
    old_ = old != nullptr ? old : "/usr/bin:/bin";
    setenv("PATH", (first + ":" + old_).c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }
  ScopedPath(const ScopedPath &) = delete;
  ScopedPath &operator=(const ScopedPath &) = delete;

 private:
  std::string old_;
};

// Three pages, two revisions each, texts of text_bytes.
std::vector<test_dumps::revision_row> revisions_of_three_pages(size_t text_bytes) {
  std::vector<test_dumps::revision_row> out;
  for (uint32_t id = 1; id <= 6; ++id) {
    std::string text = "text " + std::to_string(id) + "\n";
    while (text.size() < text_bytes) text += "line of revision " + std::to_string(id) + "\n";
    out.push_back({id, 1 + (id - 1) % 3, "2024010" + std::to_string(id) + "000000",
                   "User" + std::to_string(id), "edit " + std::to_string(id), text});
  }
  return out;
}

const std::vector<test_dumps::page_row> kThreePages = {
    {1, 0, "One"}, {2, 0, "Two"}, {3, 0, "Three"}};

// Every file of every commit in the repository at root is the whole text of
// a revision (or empty, as an "Initialize" commit leaves it).
void expect_no_partial_file(const std::string &root,
                            const std::vector<test_dumps::revision_row> &revisions) {
  if (!testing_support::path_exists(root + "/.git")) return;
  std::set<std::string> whole = {""};
  for (const auto &r : revisions) whole.insert(r.text);
  const testing_support::command_result commits =
      testing_support::run_command({"git", "-C", root, "rev-list", "--all"});
  std::istringstream lines(commits.out);
  std::string commit;
  while (std::getline(lines, commit)) {
    const std::string listed =
        testing_support::git_out(root, {"ls-tree", "-r", "--name-only", commit});
    std::istringstream paths(listed);
    std::string path;
    while (std::getline(paths, path)) {
      const std::string blob =
          testing_support::git_out(root, {"cat-file", "blob", commit + ":" + path});
      EXPECT_EQ(whole.count(blob), 1u) << commit << ":" << path << " holds a partial text";
    }
  }
}

// Fails the growth of the store's arrays from the n-th on.
long g_growths_left = -1;

void *failing_reallocate(void *p, size_t n) {
  if (g_growths_left >= 0 && g_growths_left-- == 0) return nullptr;
  return std::realloc(p, n);
}

TEST(Faults, StoreThatCannotGrowEndsTheImportWithOutOfMemory) {
  TempDir tmp;
  // Enough pages and revisions that the page, revision and text tables
  // each grow twice; few enough that the import that finally succeeds is
  // quick.
  const std::string dump = tmp / "dump.sql";
  testing_support::write_file(dump, test_dumps::generated_dump(70, 1, 40));
  void *(*const usual)(void *, size_t) = growable_array_reallocate;
  growable_array_reallocate = failing_reallocate;
  size_t failures = 0;
  for (long fail_at = 0;; ++fail_at) {
    SCOPED_TRACE("growth " + std::to_string(fail_at) + " fails");
    const std::string root = tmp / ("wiki" + std::to_string(fail_at));
    g_growths_left = fail_at;
    const int rc = tessel_import_file(dump.c_str(), root.c_str(), nullptr);
    const bool reached = g_growths_left < 0;
    g_growths_left = -1;
    if (!reached) {
      EXPECT_EQ(rc, 0) << tessel_last_error();
      break;
    }
    ++failures;
    EXPECT_EQ(rc, -1);
    EXPECT_STREQ(tessel_last_error(), "Out of memory");
    if (testing_support::path_exists(root + "/.git")) {
      EXPECT_EQ(
          testing_support::run_command({"git", "-C", root, "rev-parse", "-q", "--verify", "HEAD"})
              .out,
          "");
    }
  }
  growable_array_reallocate = usual;
  EXPECT_GE(failures, 6u);
}

// Runs the import in a child whose files may not grow past limit bytes, as
// on a full file system, and returns its result and message.
std::pair<int, std::string> import_with_file_size_limit(const std::string &dump,
                                                        const std::string &root, rlim_t limit) {
  int out[2];
  if (pipe(out) != 0) return {-2, "pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    const rlimit cap = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &cap);
    const int rc = tessel_import_file(dump.c_str(), root.c_str(), nullptr);
    const std::string report = std::to_string(rc) + "\n" + tessel_last_error();
    (void)!write(out[1], report.data(), report.size());
    _exit(0);
  }
  close(out[1]);
  std::string report;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const size_t nl = report.find('\n');
  if (nl == std::string::npos) return {-2, "the child reported nothing"};
  return {std::atoi(report.substr(0, nl).c_str()), report.substr(nl + 1)};
}

TEST(Faults, FullSpoolEndsTheImportNamingTheSpool) {
  TempDir tmp;
  // The texts together are well past the limit, each of them below it: the
  // spool is the first file to hit it.
  const auto revisions = revisions_of_three_pages(300 * 1024);
  const std::string dump = tmp / "dump.sql";
  testing_support::write_file(dump, test_dumps::sql_dump(kThreePages, revisions));
  const std::string root = tmp / "wiki";
  const auto [rc, message] = import_with_file_size_limit(dump, root, 1 << 20);
  EXPECT_EQ(rc, -1);
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  EXPECT_NE(message.find(".tessel_tmp"), std::string::npos) << message;
  expect_no_partial_file(root, revisions);
}

// A git that runs the real one until the given point, then dies by SIGKILL:
// at its third "commit", or in fast-import after reading a few kilobytes of
// the stream.
std::string dying_git(const std::string &dir) {
  const std::string real = testing_support::run_command({"sh", "-c", "command -v git"}).out;
  std::string script =
      "#!/bin/sh\n"
      "real='" +
      real.substr(0, real.find('\n')) +
      "'\n"
      "for arg in \"$@\"; do\n"
      "  case $arg in\n"
      "    commit)\n"
      "      echo x >> '" +
      dir +
      "/commits'\n"
      "      if [ $(wc -l < '" +
      dir +
      "/commits') -ge 3 ]; then kill -9 $$; fi ;;\n"
      "    fast-import)\n"
      "      head -c 4000 >/dev/null\n"
      "      kill -9 $$ ;;\n"
      "  esac\n"
      "done\n"
      "exec \"$real\" \"$@\"\n";
  const std::string path = dir + "/git";
  testing_support::write_file(path, script);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return dir;
}

class GitDies : public ::testing::TestWithParam<mw_engine> {};

TEST_P(GitDies, ImportEndsWithTheSignalAndNoPartialFile) {
  TempDir tmp;
  const auto revisions = revisions_of_three_pages(3000);
  const std::string dump = tmp / "dump.sql";
  testing_support::write_file(dump, test_dumps::sql_dump(kThreePages, revisions));
  const std::string bin = tmp / "bin";
  std::filesystem::create_directories(bin);
  const std::string root = tmp / "wiki";
  mw_import_options options;
  options.writing.engine = GetParam();
  char err[2048] = "";
  int rc;
  {
    ScopedPath path(dying_git(bin));
    rc = import_with_message(dump.c_str(), root.c_str(), nullptr, err, sizeof err, &options);
  }
  EXPECT_EQ(rc, -1);
  EXPECT_NE(std::string(err).find("git"), std::string::npos) << err;
  EXPECT_NE(std::string(err).find("signal 9"), std::string::npos) << err;
  expect_no_partial_file(root, revisions);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, GitDies,
                         ::testing::Values(mw_engine::commands, mw_engine::fast),
                         [](const auto &info) {
                           return info.param == mw_engine::fast ? "FastImport" : "Commands";
                         });

}  // namespace
