// The tool's answers to the command line itself: help, version, usage errors.
#include <gtest/gtest.h>

#include "tessel.h"
#include "tools/tool_runs.h"

namespace {

TEST(CommandLine, VersionPrintsTheLibraryVersionUnderEachUsualSpelling) {
  // Each spelling is run alone, and it is streamed into every failure message so that a failing
  // check names the flag that broke.
  for (const char *asked : {"--version", "-V", "-v"}) {
    const auto r = run_tool({asked});
    EXPECT_EQ(r.exit_code, 0) << asked;
    // The expected text is built from tessel_version() rather than a literal, so the check follows
    // the library's version; exactly one trailing newline is required.
    EXPECT_EQ(r.out, std::string("tessel ") + tessel_version() + "\n") << asked;
    EXPECT_EQ(r.err, "") << asked;
  }
}

// One help request: the arguments given to the tool, and substrings that its standard output must
// hold. Each substring is checked on its own, so their order is not tested.
struct help_case {
  std::vector<std::string> args;
  std::vector<std::string> mentions;
};

TEST(CommandLine, HelpOfTheToolAndOfEachCommandListsItsUseAndExamples) {
  const help_case cases[] = {
      {{"--help"}, {"Usage: tessel", "inspect", "import", "Examples:", "Exit status"}},
      {{"-h"}, {"Usage: tessel", "Examples:"}},
      {{"inspect", "--help"}, {"Usage: tessel inspect", "DUMP", "Examples:\n  tessel inspect "}},
      {{"import", "--help"},
       {"Usage: tessel import", "DUMP", "WIKI_DIR", "--progress", "plain", "--quiet",
        "Examples:\n  tessel import "}},
  };
  // Every help request must succeed with exit 0 and print nothing on standard error, since help is
  // an answer and not a failure.
  for (const help_case &c : cases) {
    const auto r = run_tool(c.args);
    EXPECT_EQ(r.exit_code, 0) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    for (const std::string &m : c.mentions) EXPECT_TRUE(contains(r.out, m)) << c.args[0];
  }
}

// One command line that must be refused as a usage error, the message expected on standard error,
// and the help command the error should point to.
struct usage_case {
  std::vector<std::string> args;
  std::string message;  // what follows "tessel: "
  std::string help;     // the help it points to
};

TEST(CommandLine, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
  const usage_case cases[] = {
      {{}, "A subcommand is required", "tessel --help"},
      {{"frob", "x.sql"}, "unknown command 'frob'", "tessel --help"},
      {{"--bogus"}, "", "tessel --help"},
      {{"inspect"}, "DUMP is required", "tessel inspect --help"},
      {{"inspect", "a.sql", "-"},
       "standard input cannot be one of a dump's parts",
       "tessel inspect --help"},
      {{"import", "a.sql"}, "WIKI_DIR is required", "tessel import --help"},
      {{"import", "--progress=sometimes", "a.sql", "w"}, "sometimes", "tessel import --help"},
      {{"import", "--bogus", "a.sql", "w"}, "--bogus", "tessel import --help"},
      {{"import", "--engine=git", "a.sql", "w"}, "git", "tessel import --help"},
  };
  for (const usage_case &c : cases) {
    // With no arguments, c.args[0] would be out of range, so "(none)" labels that case in failure
    // messages.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    const auto r = run_tool(c.args);
    EXPECT_EQ(r.exit_code, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    // rfind with position 0 can only match at offset 0, so it returns 0 only when the error begins
    // with "tessel: ". It is a prefix test.
    EXPECT_EQ(r.err.rfind("tessel: ", 0), 0u) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << shown;
    EXPECT_TRUE(contains(r.err, "Run '" + c.help + "'")) << shown;
  }
}

}  // namespace
