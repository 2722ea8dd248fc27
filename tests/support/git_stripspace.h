// git's own clean-up of a commit message, for checking ours against it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "mw_git/git_command.h"

// What git stripspace makes of message: exactly what git commit records.
inline std::string git_stripspace(const std::string &message) {
  git_invocation what;
  std::string out;
  what.args = {"stripspace"};
  what.input = &message;
  what.output = &out;
  mw_failure failure;
  EXPECT_EQ(run_git(what, &failure), 0) << failure.user_message();
  return out;
}
