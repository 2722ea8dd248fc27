/*
 * Implements the shared test helpers: a self-deleting temporary directory, whole-file reads and
 * writes, a process runner, a git wrapper, a gzip encoder and a lookup of an optional fixtures
 * folder. run_command_with_input does the main work. It builds the child's environment and
 * arguments, connects standard input to a pipe or /dev/null and standard output and error to
 * unlinked temporary files, then spawns the child, feeds its input, waits and reads both files
 * back. run_command and git_out both go through it, and failed file writes or git runs are
 * reported as non-fatal test failures.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <zlib.h>

extern char **environ;

namespace testing_support {

TempDir::TempDir() {
  const char *base = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp needs the six trailing X characters in a
  // writable buffer, hence the copy into a char vector.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tessel_test_XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // With no directory the process aborts rather than yield an object with no path.
  if (mkdtemp(buf.data()) == nullptr) abort();
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked only after writing, so a failed open and a short write are
  // reported alike.
  if (!f) ADD_FAILURE() << "cannot write " << path;
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  // A file that cannot be opened gives an empty string.
  ss << f.rdbuf();
  return ss.str();
}

bool path_exists(const std::string &path) {
  struct stat st {};
  // Because of lstat, a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

namespace {

std::string drain(int fd) {
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

}  // namespace

command_result run_command(const std::vector<std::string> &argv,
                           const std::vector<std::string> &extra_env) {
  return run_command_with_input(argv, nullptr, extra_env);
}

command_result run_command_with_input(const std::vector<std::string> &argv,
                                      const std::string *input,
                                      const std::vector<std::string> &extra_env) {
  command_result result;
  // Standard input is a pipe the test writes into while the child reads.
  int in_pipe[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of the child except the one duplicated onto descriptor 0,
  // so the child sees end of file once the write end is closed here.
  if (input != nullptr && pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  // Output goes to temporary files so that neither pipe can fill and stall.
  char out_name[] = "/tmp/tessel_cmd_out_XXXXXX";
  char err_name[] = "/tmp/tessel_cmd_err_XXXXXX";
  int out_fd = mkstemp(out_name);
  int err_fd = mkstemp(err_name);
  // After the unlink the files are reachable only through their descriptors and disappear when
  // those are closed.
  unlink(out_name);
  unlink(err_name);

  std::vector<std::string> env_strings;
  for (char **e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  for (const auto &e : extra_env) {
    // The name keeps its '=', so "PATH=x" removes entries starting with "PATH=" but not
    // "PATHEXT="; a later entry with the same name replaces an earlier one.
    std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env_strings, [&](const std::string &s) { return s.rfind(name, 0) == 0; });
    env_strings.push_back(e);
  }
  std::vector<char *> envp;
  for (auto &s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<char *> args;
  // posix_spawnp takes char * arrays, so the arguments are copied into strings that can hand out
  // mutable pointers.
  std::vector<std::string> argv_copy = argv;
  for (auto &a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input != nullptr)
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t pid = 0;
  // PATH lookup uses the child's PATH when extra_env sets one.
  std::string path_env;
  for (auto &s : env_strings)
    if (s.rfind("PATH=", 0) == 0) path_env = s.substr(5);
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  // posix_spawnp searches this process's PATH, so the child's value is put in place for the call
  // and the old one set back after it; when the child has no PATH entry, the search path is empty.
  setenv("PATH", path_env.c_str(), 1);
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  setenv("PATH", old_path.c_str(), 1);
  posix_spawn_file_actions_destroy(&actions);
  if (input != nullptr) {
    close(in_pipe[0]);
    // A child that stops reading early gets EPIPE here, not this process
    // a SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    // EINTR retries the write, while any other error, such as EPIPE from a child that closed its
    // input, stops it; nothing is written when the spawn failed.
    for (size_t at = 0; rc == 0 && at < input->size();) {
      ssize_t n = write(in_pipe[1], input->data() + at, input->size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    // Closing the write end gives the child end of file, and it has to happen before the wait, or
    // a child reading to the end would never exit.
    close(in_pipe[1]);
    sigaction(SIGPIPE, &previous, nullptr);
  }
  if (rc == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Only a normal exit sets exit_code; a child killed by a signal leaves it at -1.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  }
  // The child wrote through shared descriptors, so both offsets sit at the end and must be rewound
  // before reading.
  lseek(out_fd, 0, SEEK_SET);
  lseek(err_fd, 0, SEEK_SET);
  result.out = drain(out_fd);
  result.err = drain(err_fd);
  close(out_fd);
  close(err_fd);
  return result;
}

std::string git_out(const std::string &dir, const std::vector<std::string> &args,
                    const std::vector<std::string> &extra_env) {
  std::vector<std::string> argv = {"git", "-C", dir};
  argv.insert(argv.end(), args.begin(), args.end());
  command_result r = run_command(argv, extra_env);
  if (r.exit_code != 0) ADD_FAILURE() << "git failed: " << r.err;
  return r.out;
}

std::string gzip_bytes(const std::string &in) {
  z_stream z{};
  // A windowBits of 15 + 16 makes zlib write a gzip header and trailer instead of a zlib wrapper.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound plus some slack sizes the buffer so that one Z_FINISH call finishes the stream.
  std::string out(deflateBound(&z, in.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string real_world_dir() {
  std::string dir = TESSEL_REAL_WORLD_DIR;
  struct stat st {};
  // The compile-time folder is returned only when it exists and is a directory.
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

}  // namespace testing_support
