// Page file names as the tool makes them: plain by default, with a warning
// that names what would not check out on Windows or macOS, and portable on
// request, recorded for every later import and verify of the branch.
#include <gtest/gtest.h>

#include <string>

#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::TempDir;

std::string unportable() {
  return std::string(TESSEL_TEST_FIXTURES) + "/xml/unportable-titles.xml";
}

TEST(Names, PlainNamesAreWarnedAboutAndNamed) {
  TempDir dir;
  const auto r = run_tool({"import", "--progress=none", unportable(), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out,
                       "  paths that would not check out on Windows or macOS: 10 (import with "
                       "--names=portable for names that do everywhere)\n"
                       "    Aux.txt.wiki (a device name on Windows)\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out,
                       "    Case_test.wiki (differs only in letter case from "
                       "Case_Test.wiki)\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out, "    Con/Sub.wiki (a device name on Windows)\n")) << r.out;
  EXPECT_TRUE(contains(git_out(dir / "wiki", {"ls-files"}), "Con.wiki\n"));
}

TEST(Names, PortableNamesAreRecordedForUpdatesAndVerify) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  const auto r = run_tool({"import", "--progress=none", "--names=portable", unportable(), repo});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(contains(r.out, "would not check out")) << r.out;
  const std::string files = git_out(repo, {"ls-files"});
  for (const char *name : {"%43on.wiki\n", "%43on/Sub.wiki\n", "%43OM1/Notes.wiki\n",
                           "Biojava~8.wiki\n", "Case_Test~10.wiki\n", "Ze%3Ata.wiki\n"})
    EXPECT_TRUE(contains(files, name)) << name << " in\n" << files;

  // verify reads the choice from the branch's record.
  const auto checked = run_tool({"verify", unportable(), repo});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  const auto plain_check = run_tool({"verify", "--names=plain", unportable(), repo});
  EXPECT_EQ(plain_check.exit_code, 1) << plain_check.out;

  // An update keeps it: every revision again lands on the same files.
  const auto again = run_tool({"import", "-q", "--no-skip", unportable(), repo});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(git_out(repo, {"ls-files"}), files);
  const auto refused = run_tool({"import", "-q", "--names=plain", unportable(), repo});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(contains(refused.err,
                       "it was imported with --names=portable, and this import asks for "
                       "--names=plain"))
      << refused.err;

  // A plain repository stays plain, and refuses portable names.
  const std::string plain = dir / "plain";
  ASSERT_EQ(run_tool({"import", "-q", unportable(), plain}).exit_code, 0);
  const auto portable_asked = run_tool({"import", "-q", "--names=portable", unportable(), plain});
  EXPECT_EQ(portable_asked.exit_code, 1);
  EXPECT_TRUE(
      contains(portable_asked.err, "--names=plain, and this import asks for --names=portable"))
      << portable_asked.err;
}

TEST(Names, AnExtensionEndingInADotIsNoPortableName) {
  TempDir dir;
  const auto r =
      run_tool({"import", "--names=portable", "--extension=.txt.", unportable(), dir / "wiki"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.err, "ends in a dot")) << r.err;
}

}  // namespace
