// Running git as a child process, without a shell.
//
// Every git started here is found in PATH and gets an argument vector. It
// sees this process's environment with GIT_LITERAL_PATHSPECS=1,
// GIT_TERMINAL_PROMPT=0, GIT_ATTR_NOSYSTEM=1, no pager and no editor added,
// and neither the system's nor the user's configuration files; without the
// variables that would point it at another repository, change how
// pathspecs are read, or give it configuration or programs; and with the
// caller's own entries in place of those of the same names. Its standard
// error is kept for the message of a failure.
//
// Failures are -1 with a worded *failure: "git <subcommand> failed: <git's
// first error line>" (or its exit status or signal), or "Failed to run git:
// <reason>" when it could not be started.
// Allocation failure throws std::bad_alloc, never while a child runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/unique_fd.h"

struct git_invocation {
  std::vector<std::string> args;       // what follows "git"
  std::vector<std::string> env;        // "NAME=value" entries for this child only
  const std::string *input = nullptr;  // standard input; /dev/null when null
  std::string *output = nullptr;       // standard output; discarded when null
  // Reads the system's and the user's configuration files: only for git
  // init, whose new repository follows the user's choices (its first
  // branch's name, its template).
  bool users_configuration = false;
};

// Runs git and waits for it. 0 when it exits with status 0.
int run_git(const git_invocation &what, mw_failure *failure);
int run_git(const std::vector<std::string> &args, mw_failure *failure);

// A git that reads a stream this process writes, such as fast-import. The
// child is always waited for; destroying a started process without finish
// kills it first.
class git_stream_process {
 public:
  git_stream_process() = default;
  ~git_stream_process();
  git_stream_process(const git_stream_process &) = delete;
  git_stream_process &operator=(const git_stream_process &) = delete;

  // Starts git with args and env (as in git_invocation); its standard
  // output goes to output_fd (which stays the caller's), or is discarded
  // when it is -1. With replies, its descriptor 3 is the other way of the
  // stream (fast-import's --cat-blob-fd=3), read with read_reply. 0 or -1.
  int start(const std::vector<std::string> &args, const std::vector<std::string> &env,
            mw_failure *failure, int output_fd = -1, bool replies = false);
  // One line git wrote on descriptor 3, without its '\n'; waits for it.
  // 0, or -1 when git closed it or the read failed.
  int read_reply(std::string *line);
  // Writes bytes to its standard input: 0, or an errno value (EPIPE when
  // git has gone). Never raises SIGPIPE.
  int write(std::string_view bytes);
  // Closes its standard input, waits, and judges its exit. 0 or -1.
  int finish(mw_failure *failure);
  // Kills it, and whatever it started, and waits for it; nothing when it
  // has finished or never started.
  void kill_and_wait();
  pid_t pid() const { return pid_; }

 private:
  unique_fd input_;
  unique_fd errors_;
  std::string replies_;  // read from descriptor 3, not yet handed out
  pid_t pid_ = -1;
  std::string subcommand_;
};
