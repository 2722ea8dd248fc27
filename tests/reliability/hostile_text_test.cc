// Titles, user names, comments and roots made to break a shell, an option
// parser, a glob, a path or a text decoder: an import of them runs no
// command, writes nothing outside its root, and leaves a repository git
// finds sound; with either engine.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mw_import/import.h"
#include "support/import_call.h"
#include "support/test_dumps.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// The texts a field is made of. Every command substitution in them would
// create `canary`.
std::vector<std::string> hostile_texts(const std::string &canary) {
  return {
      "$(touch " + canary + ")",
      "`touch " + canary + "`",
      "; touch " + canary + " ;",
      "| touch " + canary,
      "&& touch " + canary + " &",
      "--help",
      "-rf",
      "--upload-pack=touch " + canary,
      "-c core.pager=touch",
      "*",
      "?[a-z]*",
      "{a,b}",
      "~root",
      "..",
      "../../../escaped",
      "/etc/passwd",
      ".git",
      ".git/hooks/post-commit",
      ".GIT",
      "Talk/../../.git/config",
      "line\nbreak\r\nand\rreturns",
      std::string("nul\0inside", 10),
      std::string("\0leading nul", 12),
      "\xff\xfe invalid \xc3\x28 utf-8 \xed\xa0\x80",
      "'quote\" \\backslash",
      std::string(100 * 1024, 'x'),
      std::string(100 * 1024, '/'),
      "<angle@brackets>",
      " ",
      "",
  };
}

// Every path under dir, relative to it, except those under `skip`.
std::set<std::string> files_under(const std::string &dir, const std::string &skip) {
  std::set<std::string> out;
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().string() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    out.insert(fs::relative(it->path(), dir).string());
  }
  return out;
}

class HostileText : public ::testing::TestWithParam<mw_engine> {};

TEST_P(HostileText, ImportRunsNothingAndStaysInItsRoot) {
  TempDir tmp;
  const std::string canary = tmp / "canary";
  const std::vector<std::string> texts = hostile_texts(canary);

  std::vector<test_dumps::page_row> pages;
  std::vector<test_dumps::revision_row> revisions;
  uint32_t id = 0;
  for (const std::string &text : texts) {
    ++id;
    pages.push_back({id, static_cast<int32_t>(id % 4), text});
    revisions.push_back({id, id, "20240101" + std::to_string(100000 + id), text, text,
                         "text of " + std::to_string(id)});
  }
  // A second revision of each page, by the next hostile user, so that every
  // page file is written twice and every name is an author.
  for (size_t i = 0; i < texts.size(); ++i) {
    ++id;
    revisions.push_back({id, static_cast<uint32_t>(i + 1), "20240102" + std::to_string(100000 + id),
                         texts[(i + 1) % texts.size()], texts[(i + 2) % texts.size()],
                         texts[(i + 3) % texts.size()]});
  }
  const std::string dump = tmp / "dump.sql";
  testing_support::write_file(dump, test_dumps::sql_dump(pages, revisions));

  // The root itself is made of shell and glob characters and a newline; a shell would
  // make `canary` in its working directory, the test's own or the root's.
  const std::string parent = tmp / "roots";
  std::filesystem::create_directories(parent);
  const std::string root = parent + "/-rf $(touch canary) `touch canary` *?[a] ; |&\n..";
  const std::set<std::string> before = files_under(tmp.path(), root);

  mw_import_options options;
  options.writing.engine = GetParam();
  char err[2048] = "";
  ASSERT_EQ(import_with_message(dump.c_str(), root.c_str(), nullptr, err, sizeof err, &options), 0)
      << err;

  EXPECT_FALSE(testing_support::path_exists(canary));
  EXPECT_FALSE(testing_support::path_exists("canary"));
  EXPECT_FALSE(testing_support::path_exists(root + "/canary"));
  std::set<std::string> after = files_under(tmp.path(), root);
  after.erase("roots/" + std::filesystem::path(root).filename().string());
  EXPECT_EQ(after, before) << "files appeared outside the root";

  testing_support::git_out(root, {"fsck", "--strict", "--no-progress"});
  const std::string listed =
      testing_support::git_out(root, {"ls-tree", "-r", "-z", "--name-only", "HEAD"});
  size_t start = 0;
  size_t files = 0;
  while (start < listed.size()) {
    const size_t end = listed.find('\0', start);
    const std::string path = listed.substr(start, end - start);
    start = end + 1;
    ++files;
    EXPECT_NE(path.front(), '/') << path;
    for (const auto &part : std::filesystem::path(path)) {
      std::string name = part.string();
      for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(name != "." && name != ".." && name != ".git") << path;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(root + "/" + path)) << path;
  }
  EXPECT_EQ(files, pages.size());
  EXPECT_EQ(testing_support::git_out(root, {"rev-list", "--count", "HEAD"}),
            std::to_string(revisions.size()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(BothEngines, HostileText,
                         ::testing::Values(mw_engine::commands, mw_engine::fast),
                         [](const auto &info) {
                           return info.param == mw_engine::fast ? "FastImport" : "Commands";
                         });

}  // namespace
