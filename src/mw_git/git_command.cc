#include "mw_git/git_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/platform.h"

extern char **environ;

namespace {

char kLiteralPathspecs[] = "GIT_LITERAL_PATHSPECS=1";
char kNoPrompt[] = "GIT_TERMINAL_PROMPT=0";
// /etc/gitattributes could turn on end-of-line or filter conversion.
char kNoSystemAttributes[] = "GIT_ATTR_NOSYSTEM=1";
// Neither the system's nor the user's configuration may change what is
// written, or name a program for git to run.
char kNoSystemConfiguration[] = "GIT_CONFIG_NOSYSTEM=1";
char kNoGlobalConfiguration[] = "GIT_CONFIG_GLOBAL=/dev/null";
// Should some command still want a pager or an editor, it gets none: git
// runs neither for "cat" and ":".
char kNoPager[] = "GIT_PAGER=cat";
char kNoEditor[] = "GIT_EDITOR=:";

// A host started from a git hook or with its own settings would otherwise
// send git to that repository, or make it read pathspecs as patterns.
constexpr std::string_view kDroppedVariables[] = {
    "GIT_DIR",
    "GIT_WORK_TREE",
    "GIT_INDEX_FILE",
    "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES",
    "GIT_COMMON_DIR",
    "GIT_NAMESPACE",
    "GIT_IMPLICIT_WORK_TREE",
    "GIT_PREFIX",
    "GIT_GRAFT_FILE",
    "GIT_SHALLOW_FILE",
    "GIT_REPLACE_REF_BASE",
    "GIT_NO_REPLACE_OBJECTS",
    "GIT_GLOB_PATHSPECS",
    "GIT_NOGLOB_PATHSPECS",
    "GIT_ICASE_PATHSPECS",
    "GIT_LITERAL_PATHSPECS",
    "GIT_TERMINAL_PROMPT",
    "GIT_ATTR_NOSYSTEM",
    // Configuration and programs given through the environment.
    "GIT_CONFIG",
    "GIT_CONFIG_PARAMETERS",
    "GIT_CONFIG_COUNT",
    "GIT_CONFIG_SYSTEM",
    "GIT_CONFIG_GLOBAL",
    "GIT_CONFIG_NOSYSTEM",
    "GIT_PAGER",
    "GIT_EDITOR",
    "GIT_SSH",
    "GIT_SSH_COMMAND",
    "GIT_ASKPASS",
    "GIT_EXTERNAL_DIFF",
};

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool dropped(std::string_view entry, const std::vector<std::string> &own) {
  std::string_view name = name_of(entry);
  for (std::string_view d : kDroppedVariables)
    if (name == d) return true;
  // GIT_CONFIG_KEY_<n> and GIT_CONFIG_VALUE_<n>, read with GIT_CONFIG_COUNT.
  if (name.starts_with("GIT_CONFIG_KEY_") || name.starts_with("GIT_CONFIG_VALUE_")) return true;
  for (const std::string &o : own)
    if (name == name_of(o)) return true;
  return false;
}

// The child's environment; points into environ and into own.
std::vector<char *> child_environment(const std::vector<std::string> &own,
                                      bool users_configuration) {
  std::vector<char *> envp;
  for (char **e = environ; *e != nullptr; ++e)
    if (!dropped(*e, own)) envp.push_back(*e);
  for (const std::string &o : own) envp.push_back(const_cast<char *>(o.c_str()));
  envp.push_back(kLiteralPathspecs);
  envp.push_back(kNoPrompt);
  envp.push_back(kNoSystemAttributes);
  envp.push_back(kNoPager);
  envp.push_back(kNoEditor);
  if (!users_configuration) {
    envp.push_back(kNoSystemConfiguration);
    envp.push_back(kNoGlobalConfiguration);
  }
  envp.push_back(nullptr);
  return envp;
}

std::vector<char *> argument_vector(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char *>("git"));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The word naming the command, after the -C and -c options that lead.
std::string subcommand_of(const std::vector<std::string> &args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-C" || args[i] == "-c") {
      ++i;
      continue;
    }
    if (args[i].empty() || args[i][0] != '-') return args[i];
  }
  return "";
}

// An anonymous file in memory: what a child writes there needs no reader
// while it runs, so no pipe can fill up and block it.
int memory_file(unique_fd *out) {
  int fd = memfd_create("tessel-git", MFD_CLOEXEC);
  if (fd < 0) return errno;
  out->reset(fd);
  return 0;
}

// Reads what a child left in a memory file, from its start; at most limit
// bytes when limit is non-zero.
int read_back(int fd, std::string *out, size_t limit = 0) {
  out->clear();
  if (lseek(fd, 0, SEEK_SET) < 0) return errno;
  char buf[65536];
  for (;;) {
    size_t want = sizeof buf;
    if (limit != 0) {
      if (out->size() >= limit) return 0;
      want = std::min(want, limit - out->size());
    }
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    out->append(buf, static_cast<size_t>(n));
  }
}

class spawn_actions {
 public:
  spawn_actions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~spawn_actions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  spawn_actions(const spawn_actions &) = delete;
  spawn_actions &operator=(const spawn_actions &) = delete;
  // Descriptors 0, 1 and 2 of the child: fd, or /dev/null where it is -1.
  // 0 or an error number.
  // reply_fd, when not -1, becomes descriptor 3 as well.
  int prepare(int in_fd, int out_fd, int err_fd, int reply_fd = -1) {
    if (!ok_) return ENOMEM;
    int rc = in_fd >= 0 ? posix_spawn_file_actions_adddup2(&actions_, in_fd, 0)
                        : posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0)
      rc = out_fd >= 0 ? posix_spawn_file_actions_adddup2(&actions_, out_fd, 1)
                       : posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions_, err_fd, 2);
    if (rc == 0 && reply_fd >= 0) rc = posix_spawn_file_actions_adddup2(&actions_, reply_fd, 3);
    return rc;
  }
  const posix_spawn_file_actions_t *get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

class spawn_attributes {
 public:
  spawn_attributes() { ok_ = posix_spawnattr_init(&attr_) == 0; }
  ~spawn_attributes() {
    if (ok_) posix_spawnattr_destroy(&attr_);
  }
  spawn_attributes(const spawn_attributes &) = delete;
  spawn_attributes &operator=(const spawn_attributes &) = delete;
  // The host may block signals or ignore SIGPIPE; git should start clean.
  // Each git gets a process group of its own, so that a Ctrl-C at the
  // terminal reaches only this process, which stops between two git
  // commands instead of killing one half-way through its work.
  int prepare() {
    if (!ok_) return ENOMEM;
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    int rc = posix_spawnattr_setsigmask(&attr_, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr_, &pipe);
    if (rc == 0) rc = posix_spawnattr_setpgroup(&attr_, 0);
    if (rc == 0)
      rc = posix_spawnattr_setflags(
          &attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    return rc;
  }
  const posix_spawnattr_t *get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
  bool ok_ = false;
};

// Starts git with the given descriptors; 0 or an error number.
int spawn_git(const std::vector<std::string> &args, const std::vector<std::string> &env, int in_fd,
              int out_fd, int err_fd, pid_t *pid, int reply_fd = -1,
              bool users_configuration = false) {
  std::vector<char *> argv = argument_vector(args);
  std::vector<char *> envp = child_environment(env, users_configuration);
  spawn_actions actions;
  spawn_attributes attributes;
  int rc = actions.prepare(in_fd, out_fd, err_fd, reply_fd);
  if (rc == 0) rc = attributes.prepare();
  if (rc == 0)
    rc = posix_spawnp(pid, "git", actions.get(), attributes.get(), argv.data(), envp.data());
  return rc;
}

// 0, or an error number when the child cannot be waited for.
int wait_for(pid_t pid, int *status) {
  while (waitpid(pid, status, 0) < 0)
    if (errno != EINTR) return errno;
  return 0;
}

// The line that says what went wrong: the first "fatal:" or "error:" line,
// else the first that is not empty and not a hint (a warning may come before
// the error), else the first that is not empty.
std::string_view first_error_line(std::string_view text) {
  std::string_view any, other;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.starts_with("fatal:") || line.starts_with("error:")) return line;
    if (other.empty() && !line.starts_with("hint:")) other = line;
    if (any.empty()) any = line;
  }
  return other.empty() ? any : other;
}

constexpr size_t kErrorHead = 4096;

// Judges a finished child by its status and its standard error.
int judge(int status, int errors_fd, const std::string &subcommand, mw_failure *failure) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  std::string head;
  read_back(errors_fd, &head, kErrorHead);
  std::string_view line = first_error_line(head);
  if (!line.empty())
    *failure = failure_printf("git %s failed: %.*s", subcommand.c_str(),
                              static_cast<int>(line.size()), line.data());
  else if (WIFSIGNALED(status))
    *failure =
        failure_printf("git %s failed: killed by signal %d", subcommand.c_str(), WTERMSIG(status));
  else
    *failure =
        failure_printf("git %s failed: exit status %d", subcommand.c_str(), WEXITSTATUS(status));
  return -1;
}

}  // namespace

int run_git(const git_invocation &what, mw_failure *failure) {
  unique_fd in, out, errors;
  int rc = memory_file(&errors);
  if (rc == 0 && what.output != nullptr) rc = memory_file(&out);
  if (rc == 0 && what.input != nullptr) {
    rc = memory_file(&in);
    if (rc == 0) rc = write_all(in.get(), what.input->data(), what.input->size());
    if (rc == 0 && lseek(in.get(), 0, SEEK_SET) < 0) rc = errno;
  }
  pid_t pid = -1;
  if (rc == 0)
    rc = spawn_git(what.args, what.env, in.get(), out.get(), errors.get(), &pid, -1,
                   what.users_configuration);
  if (rc != 0) {
    *failure = failure_printf("Failed to run git: %s", strerror(rc));
    return -1;
  }
  int status = 0;
  const std::string subcommand = subcommand_of(what.args);
  rc = wait_for(pid, &status);
  if (rc != 0) {
    *failure =
        failure_printf("git %s failed: cannot wait for it: %s", subcommand.c_str(), strerror(rc));
    return -1;
  }
  if (judge(status, errors.get(), subcommand, failure) != 0) return -1;
  if (what.output != nullptr && (rc = read_back(out.get(), what.output)) != 0) {
    *failure = failure_printf("git %s failed: cannot read its output: %s", subcommand.c_str(),
                              strerror(rc));
    return -1;
  }
  return 0;
}

int run_git(const std::vector<std::string> &args, mw_failure *failure) {
  git_invocation what;
  what.args = args;
  return run_git(what, failure);
}

git_stream_process::~git_stream_process() { kill_and_wait(); }

void git_stream_process::kill_and_wait() {
  if (pid_ <= 0) return;
  // The child leads a process group of its own: whatever it started goes
  // with it.
  kill(-pid_, SIGKILL);
  int status;
  wait_for(std::exchange(pid_, -1), &status);
}

int git_stream_process::start(const std::vector<std::string> &args,
                              const std::vector<std::string> &env, mw_failure *failure,
                              int output_fd, bool replies) {
  subcommand_ = subcommand_of(args);
  // A socket rather than a pipe: send can refuse to raise SIGPIPE, which
  // would otherwise kill a host that has not ignored it.
  int ends[2];
  int rc = 0;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) rc = errno;
  unique_fd ours(rc == 0 ? ends[0] : -1), theirs(rc == 0 ? ends[1] : -1);
  if (rc == 0) rc = memory_file(&errors_);
  if (rc == 0)
    rc = spawn_git(args, env, theirs.get(), output_fd, errors_.get(), &pid_,
                   replies ? theirs.get() : -1);
  if (rc != 0) {
    pid_ = -1;
    *failure = failure_printf("Failed to run git: %s", strerror(rc));
    return -1;
  }
  if (!replies) shutdown(ours.get(), SHUT_RD);
  input_ = std::move(ours);
  return 0;
}

int git_stream_process::read_reply(std::string *line) {
  line->clear();
  for (;;) {
    const size_t end = replies_.find('\n');
    if (end != std::string::npos) {
      line->assign(replies_, 0, end);
      replies_.erase(0, end + 1);
      return 0;
    }
    char buf[256];
    ssize_t n = recv(input_.get(), buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    replies_.append(buf, static_cast<size_t>(n));
  }
}

int git_stream_process::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(input_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int git_stream_process::finish(mw_failure *failure) {
  input_.reset();
  int status = 0;
  int rc = wait_for(std::exchange(pid_, -1), &status);
  if (rc != 0) {
    *failure =
        failure_printf("git %s failed: cannot wait for it: %s", subcommand_.c_str(), strerror(rc));
    return -1;
  }
  return judge(status, errors_.get(), subcommand_, failure);
}
