/*
 * Helpers shared by the benchmark programs: a steady wall clock, this process's peak memory,
 * running commands through posix_spawnp with redirected standard streams, reading a file to warm
 * the page cache, a file's size, and an import wrapper that turns a failure into a message.
 * spawn_and_wait does the spawning and waiting for both command runners, and FileActions owns the
 * redirections each runner sets up before handing them to it.
 */
#include "bench_util.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/unique_fd.h"

extern char **environ;

double now_seconds() {
  using clock = std::chrono::steady_clock;
  // The steady clock counts from an unspecified epoch, so only the difference of two calls means
  // anything.
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

double peak_rss_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // ru_maxrss is in KiB on Linux, so dividing by 1024 gives MiB.
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

namespace {

// Starts argv with the given file actions and waits for it; true when it
// ran and exited with status 0.
bool spawn_and_wait(const std::vector<std::string> &argv, const posix_spawn_file_actions_t *actions,
                    const std::function<void()> &while_running = {}) {
  // posix_spawnp takes non-const char pointers, so the strings are copied and their buffers handed
  // over, followed by the null pointer that ends argv.
  std::vector<std::string> copy = argv;
  std::vector<char *> args;
  for (auto &a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  // args[0] is searched in PATH; a nonzero return means no child was started, so there is nothing
  // to wait for.
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return false;
  // Runs before the wait so that a caller can drain a pipe; otherwise a child that fills the pipe
  // would block and waitpid would never return.
  if (while_running) while_running();
  int status = 0;
  // Retries only when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// posix_spawn_file_actions_t with one owner.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions &) = delete;
  FileActions &operator=(const FileActions &) = delete;
  posix_spawn_file_actions_t *get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

double time_command(const std::vector<std::string> &argv, const std::string &input_path) {
  FileActions actions;
  // The child applies these in order: standard output goes to /dev/null and standard input comes
  // from input_path, so a missing input file means the command does not run and the result is -1.
  posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), 0, input_path.c_str(), O_RDONLY, 0);
  double start = now_seconds();
  bool ok = spawn_and_wait(argv, actions.get());
  double elapsed = now_seconds() - start;
  return ok ? elapsed : -1;
}

std::optional<std::string> command_output(const std::vector<std::string> &argv) {
  int ends[2];
  // O_CLOEXEC keeps both ends out of the child, except the copy dup2 places on descriptor 1, which
  // does not carry the flag.
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  unique_fd read_end(ends[0]), write_end(ends[1]);
  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 1);
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  std::string output;
  bool ok = spawn_and_wait(argv, actions.get(), [&] {
    // Our copy of the write end must go, or the read never sees the end.
    write_end.reset();
    char buf[4096];
    ssize_t got;
    // Reads until end of file or an error other than EINTR; end of file only comes once the child
    // and every other holder of the write end have closed it.
    while ((got = read(read_end.get(), buf, sizeof buf)) > 0 || (got < 0 && errno == EINTR))
      if (got > 0) output.append(buf, static_cast<size_t>(got));
  });
  // Output read so far is dropped when the command fails.
  if (!ok) return std::nullopt;
  return output;
}

void warm_page_cache(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  // 1 MiB chunks; a read error simply ends the loop, as nothing here depends on the data.
  std::vector<char> buf(1 << 20);
  while (read(fd, buf.data(), buf.size()) > 0) {}
  close(fd);
}

uint64_t file_size_of(const std::string &path) {
  struct stat st {};
  // 0 both for an empty file and when stat fails.
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

int import_for_bench(const std::string &dump, const std::string &repo,
                     const mw_import_options &options, char *message, size_t message_size) {
  mw_failure failure;
  if (mw_import_dump(dump.c_str(), repo.c_str(), options, &failure) == 0) return 0;
  // The "%s" format keeps any percent sign in the message literal; snprintf cuts the text to
  // message_size.
  snprintf(message, message_size, "%s", failure.user_message().c_str());
  return -1;
}
