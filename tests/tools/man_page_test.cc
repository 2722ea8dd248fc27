// The man page is kept by hand beside the --help text; this keeps the two
// from drifting apart.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

std::string man_page() {
  return testing_support::read_file(std::string(TESSEL_SOURCE_DIR) + "/tools/tessel/tessel.1");
}

// In troff a dash in an option is written "\-".
std::string as_troff(const std::string &option) {
  std::string out;
  // Each dash becomes backslash-dash and every other character is copied, so "--dry-run" is looked
  // for as "\-\-dry\-run".
  for (char c : option) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(ManPage, DocumentsEveryOptionAndCommandTheHelpLists) {
  const std::string page = man_page();
  ASSERT_FALSE(page.empty());
  std::set<std::string> options;
  // The empty command asks for the top-level help, and each other entry asks for that command's
  // own --help.
  for (const char *command : {"", "inspect", "import", "authors", "verify", "help"}) {
    std::vector<std::string> args;
    if (*command != '\0') args.push_back(command);
    args.push_back("--help");
    const auto help = run_tool(args).out;
    // Group 2 takes one or two dashes and a lowercase word that may hold dashes, at the very start
    // of the help or after a space or comma: "-q, --quiet" yields -q and --quiet, and
    // "--progress=plain" yields --progress because '=' ends the match.
    const std::regex option_pattern("(^|[ ,])(--?[a-z][a-z-]*)");
    for (std::sregex_iterator it(help.begin(), help.end(), option_pattern), end; it != end; ++it)
      options.insert((*it)[2]);
  }
  // The fixed list checks the scrape itself: if the help's layout stopped matching the pattern,
  // the loop below would have fewer options to look for and could pass without them.
  for (const char *expected :
       {"--help", "-h", "--version", "--progress", "--quiet", "-q", "--authors-file", "--branch",
        "--namespaces", "--extension", "--dry-run"})
    EXPECT_EQ(options.count(expected), 1u) << expected << " is no longer in the help";
  for (const std::string &option : options) EXPECT_TRUE(contains(page, as_troff(option))) << option;
  // Commands and other words the page must mention, which the option pattern does not collect.
  for (const char *word :
       {"inspect", "import", "authors", "verify", "help", "auto", "tty", "plain", "none"})
    EXPECT_TRUE(contains(page, word));
  EXPECT_TRUE(contains(page, std::string(".TH TESSEL 1 ")));
}

TEST(ManPage, RendersWithoutWarnings) {
  // -ww turns on all warnings and -z discards the output, so a page without problems leaves stderr
  // empty.
  const auto r =
      testing_support::run_command({"groff", "-man", "-Tutf8", "-ww", "-z",
                                    std::string(TESSEL_SOURCE_DIR) + "/tools/tessel/tessel.1"});
  // An exit code of -1 or 127 is taken to mean groff could not be run here, so the test is skipped
  // rather than failed.
  if (r.exit_code == -1 || r.exit_code == 127) GTEST_SKIP() << "groff is not installed";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
