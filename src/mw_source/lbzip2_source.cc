// .bz2 on every core: lbzip2 decodes the blocks of a bzip2 stream in
// parallel, and its output comes through a pipe. The child gets an
// argument vector (no shell), the dump file as its standard input, and is
// waited for on every path.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "mw_source/parallel_decoding.h"
#include "platform/cancel.h"
#include "platform/unique_fd.h"

extern char **environ;

namespace {

// What lbzip2 said on its standard error, first line, for the message.
std::string first_line(int fd) {
  char text[1024];
  size_t used = 0;
  for (;;) {
    const ssize_t got = ::read(fd, text + used, sizeof text - 1 - used);
    if (got > 0 && used + static_cast<size_t>(got) < sizeof text - 1) {
      used += static_cast<size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) used += static_cast<size_t>(got);
    break;
  }
  std::string line(text, used);
  line = line.substr(0, line.find('\n'));
  return line;
}

class lbzip2_dump_source final : public dump_source {
 public:
  lbzip2_dump_source(unique_fd input, pid_t pid, unique_fd out, unique_fd err, off_t start)
      : input_(std::move(input)),
        pid_(pid),
        out_(std::move(out)),
        err_(std::move(err)),
        start_(start) {}

  ~lbzip2_dump_source() override {
    out_.reset();
    err_.reset();
    if (pid_ > 0) {
      // Stopped before its end (a failure elsewhere, an interruption).
      kill(pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
  }
  lbzip2_dump_source(const lbzip2_dump_source &) = delete;
  lbzip2_dump_source &operator=(const lbzip2_dump_source &) = delete;

  int64_t read(void *buf, size_t n) override {
    if (pid_ <= 0) return result_;
    for (;;) {
      const ssize_t got = ::read(out_.get(), buf, n);
      if (got > 0) return got;
      if (got < 0 && errno == EINTR) {
        if (ov_cancel_signal() != 0) return 0;
        continue;
      }
      if (got < 0) error_ = strerror(errno);
      return finish(got < 0);
    }
  }

  // The child reads the file through the same open file, so where it
  // stands is how far lbzip2 has read.
  uint64_t raw_bytes_read() const override {
    const off_t at = lseek(input_.get(), 0, SEEK_CUR);
    return at > start_ ? static_cast<uint64_t>(at - start_) : 0;
  }

 private:
  // At the end of the output: the child's exit says whether it was all.
  int64_t finish(bool read_failed) {
    const std::string said = first_line(err_.get());
    out_.reset();
    err_.reset();
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {}
    pid_ = 0;
    if (read_failed) {
      result_ = -1;
    } else if (waited < 0) {
      error_ = std::string("cannot wait for lbzip2: ") + strerror(errno);
      result_ = -1;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      result_ = 0;
    } else {
      error_ = WIFSIGNALED(status)
                   ? "lbzip2 was killed by signal " + std::to_string(WTERMSIG(status))
                   : "lbzip2 failed with exit status " + std::to_string(WEXITSTATUS(status));
      if (!said.empty()) error_ += ": " + said;
      result_ = -1;
    }
    return result_;
  }

  unique_fd input_;
  pid_t pid_;
  unique_fd out_, err_;
  off_t start_;
  int64_t result_ = 0;
};

struct spawn_plan {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  spawn_plan() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~spawn_plan() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  spawn_plan(const spawn_plan &) = delete;
  spawn_plan &operator=(const spawn_plan &) = delete;
};

}  // namespace

std::unique_ptr<dump_source> lbzip2_source(int fd, unsigned threads) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return nullptr;
  unique_fd out_read(out[0]), out_write(out[1]);
  if (pipe2(err, O_CLOEXEC) != 0) return nullptr;
  unique_fd err_read(err[0]), err_write(err[1]);

  spawn_plan plan;
  // The child starts with no signal blocked and SIGPIPE at its default,
  // whatever this process does with them, and in a process group of its
  // own: a Ctrl-C reaches tessel, which stops it.
  sigset_t none, pipe_signal;
  sigemptyset(&none);
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  int rc = posix_spawn_file_actions_adddup2(&plan.actions, fd, 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&plan.actions, out_write.get(), 1);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&plan.actions, err_write.get(), 2);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&plan.attributes, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&plan.attributes, &pipe_signal);
  if (rc == 0) rc = posix_spawnattr_setpgroup(&plan.attributes, 0);
  if (rc == 0)
    rc = posix_spawnattr_setflags(
        &plan.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  if (rc != 0) return nullptr;

  const std::string count = std::to_string(threads);
  std::vector<std::string> args = {"lbzip2", "-d", "-c", "-n", count};
  std::vector<char *> argv;
  argv.reserve(args.size() + 1);
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const off_t start = lseek(fd, 0, SEEK_CUR);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "lbzip2", &plan.actions, &plan.attributes, argv.data(), environ) != 0)
    return nullptr;
  out_write.reset();
  err_write.reset();
  return std::make_unique<lbzip2_dump_source>(unique_fd(fd), pid, std::move(out_read),
                                              std::move(err_read), start > 0 ? start : 0);
}
