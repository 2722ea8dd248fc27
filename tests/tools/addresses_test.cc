// Authors' addresses as the tool makes them: distinct for distinct users in
// a new repository, and as they were in a repository an import wrote.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::TempDir;

std::string many_users() { return std::string(TESSEL_TEST_FIXTURES) + "/xml/many-users.xml"; }

// "Name <address>" of every commit's author, each once.
std::set<std::string> authors_of(const std::string &repo) {
  std::istringstream log(git_out(repo, {"log", "--format=%an <%ae>"}));
  std::set<std::string> authors;
  for (std::string line; std::getline(log, line);) authors.insert(line);
  return authors;
}

std::set<std::string> addresses_of(const std::set<std::string> &authors) {
  std::set<std::string> addresses;
  for (const std::string &a : authors) addresses.insert(a.substr(a.find('<')));
  return addresses;
}

TEST(Addresses, ANewRepositoryGivesEveryUserAnAddressOfTheirOwn) {
  TempDir dir;
  const auto r = run_tool({"import", "-q", many_users(), dir / "wiki"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::set<std::string> expected = {
      "\xe6\x9d\x8e\xe9\x9b\xb7 <\xe6\x9d\x8e\xe9\x9b\xb7@wiki.invalid>",  // 李雷
      "\xe7\x8e\x8b\xe8\x8a\xb3 <\xe7\x8e\x8b\xe8\x8a\xb3@wiki.invalid>",  // 王芳
      "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2 "
      "<\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd_\xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2"
      "@wiki.invalid>",  // Иван Петров
      "\xd0\x9e\xd0\xbb\xd1\x8c\xd0\xb3\xd0\xb0 <\xd0\x9e\xd0\xbb\xd1\x8c\xd0\xb3\xd0\xb0"
      "@wiki.invalid>",  // Ольга
      "Jos\xc3\xa9 <Jos\xc3\xa9@wiki.invalid>",
      "Jose <Jose@wiki.invalid>",
      "imported~Ghost Editor <imported~Ghost_Editor@wiki.invalid>",
      "192.0.2.44 <192.0.2.44@wiki.invalid>",
      "2001:DB8:0:0:0:0:0:1 <2001-DB8-0-0-0-0-0-1@wiki.invalid>",
      "Foo? <Foo@wiki.invalid>",  // the lower user id keeps the address
      "Foo! <Foo~21@wiki.invalid>",
      "!!! <user~22@wiki.invalid>",           // nothing left of the name
      "Importer <Importer~23@wiki.invalid>",  // the importer's address is its own
  };
  EXPECT_EQ(authors_of(dir / "wiki"), expected);

  // tessel authors lists the very identities.
  const auto listed = run_tool({"authors", many_users()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_TRUE(contains(listed.out, "Foo! = Foo! <Foo~21@wiki.invalid>  # 1 revision\n"));
  EXPECT_TRUE(contains(listed.out,
                       "imported>Ghost Editor = imported~Ghost Editor "
                       "<imported~Ghost_Editor@wiki.invalid>  # 1 revision\n"));
}

TEST(Addresses, TheAsciiRuleIsTheFirstOneAndLetsUsersMeet) {
  TempDir dir;
  ASSERT_EQ(run_tool({"import", "-q", "--addresses=ascii", many_users(), dir / "wiki"}).exit_code,
            0);
  const std::set<std::string> authors = authors_of(dir / "wiki");
  EXPECT_EQ(authors.size(), 13u);
  // 李雷, 王芳, Иван Петров, Ольга and !!! meet at user@, Foo? and Foo! at Foo@.
  EXPECT_EQ(addresses_of(authors).size(), 8u);
  EXPECT_EQ(authors.count("importedGhost Editor <importedGhostEditor@wiki.invalid>"), 1u);
  EXPECT_EQ(authors.count("Jos\xc3\xa9 <Jos@wiki.invalid>"), 1u);
}

// The commits of an update must not change who is who: a repository keeps
// the rule it was written with, and asking for the other is refused.
TEST(Addresses, ARepositoryKeepsTheRuleItWasWrittenWith) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_EQ(run_tool({"import", "-q", "--addresses=ascii", many_users(), repo}).exit_code, 0);
  const std::set<std::string> first = authors_of(repo);
  // Everything once more, with the rule left to the repository.
  const auto again = run_tool({"import", "-q", "--no-skip", many_users(), repo});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(authors_of(repo), first);
  EXPECT_EQ(git_out(repo, {"rev-list", "--count", "HEAD"}), "26\n");

  const auto other = run_tool({"import", "-q", "--addresses=unique", many_users(), repo});
  EXPECT_EQ(other.exit_code, 1);
  EXPECT_TRUE(contains(other.err,
                       "it was imported with --addresses=ascii, and this import asks "
                       "for --addresses=unique"))
      << other.err;

  // And a repository of the unique rule stays with it.
  const std::string unique_repo = dir / "unique";
  ASSERT_EQ(run_tool({"import", "-q", many_users(), unique_repo}).exit_code, 0);
  const std::set<std::string> unique_first = authors_of(unique_repo);
  ASSERT_EQ(run_tool({"import", "-q", "--no-skip", many_users(), unique_repo}).exit_code, 0);
  EXPECT_EQ(authors_of(unique_repo), unique_first);
  const auto refused = run_tool({"import", "-q", "--addresses=ascii", many_users(), unique_repo});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(
      contains(refused.err, "--addresses=unique, and this import asks for --addresses=ascii"))
      << refused.err;
}

}  // namespace
