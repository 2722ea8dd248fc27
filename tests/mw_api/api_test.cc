// The four exported functions: argument checks, the last-error text, the
// shared library's symbol table and the header used from C.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/test_support.h"
#include "tessel.h"

// Declared with C linkage so the name matches the unmangled symbol it is defined under;
// HeaderWorksFromC passes it a path that does not exist and the fixture dump, and takes 0 as
// success.
extern "C" int c_header_exercise(const char *missing_dump, const char *dump);

namespace {

using testing_support::git_out;
using testing_support::path_exists;
using testing_support::TempDir;

// The fixture whose inspection report holds "total_revisions": 7, used below as the call that
// succeeds.
const std::string kFixture = std::string(TESSEL_TEST_FIXTURES) + "/small_wiki.sql";

TEST(LibraryInterface, FreshlyLoadedLibraryStartsWithAnEmptyLastError) {
  // A library of its own, with its static buffers as they are at load.
  void *lib = dlopen(TESSEL_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  // dlerror() gives the loader's reason when the library cannot be opened.
  ASSERT_NE(lib, nullptr) << dlerror();
  using text_fn = const char *(*)();
  using inspect_fn = const char *(*)(const char *);
  // dlsym returns null for a missing symbol; the three pointers are checked together before any of
  // them is called.
  auto last_error = reinterpret_cast<text_fn>(dlsym(lib, "tessel_last_error"));
  auto version = reinterpret_cast<text_fn>(dlsym(lib, "tessel_version"));
  auto inspect = reinterpret_cast<inspect_fn>(dlsym(lib, "tessel_inspect_dump_json"));
  ASSERT_TRUE(last_error && version && inspect);
  ASSERT_NE(last_error(), nullptr);
  EXPECT_STREQ(last_error(), "");
  EXPECT_STREQ(version(), "1.0.0");
  // A failed inspection returns the empty object "{}" and sets the last error to name the path it
  // could not open.
  EXPECT_STREQ(inspect("/nonexistent/dump.sql"), "{}");
  EXPECT_STREQ(last_error(), "Failed to open SQL file: /nonexistent/dump.sql");
  EXPECT_STREQ(version(), "1.0.0");  // leaves the message alone
  EXPECT_STREQ(last_error(), "Failed to open SQL file: /nonexistent/dump.sql");
  // A successful inspection must both report the fixture's totals and empty the message left by
  // the failure above.
  EXPECT_NE(std::string(inspect(kFixture.c_str())).find("\"total_revisions\": 7,"),
            std::string::npos);
  EXPECT_STREQ(last_error(), "");
  // Closed only after the last call, since the function pointers do not survive dlclose.
  dlclose(lib);
}

TEST(LibraryInterface, ExportsExactlyTheFourFunctions) {
  // With --defined-only, nm lists only the symbols the library itself provides, not those it
  // imports.
  const auto nm =
      testing_support::run_command({"nm", "-D", "--defined-only", TESSEL_SHARED_LIBRARY});
  ASSERT_EQ(nm.exit_code, 0) << nm.err;
  std::set<std::string> names;
  std::istringstream lines(nm.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Each line reads as "address type name"; a line with fewer fields leaves name empty and is
    // skipped.
    fields >> address >> type >> name;
    // Keeping the type in the key makes any extra export, or any of the four exported as something
    // other than a text symbol (T), break the equality below.
    if (!name.empty()) names.insert(name + " " + type);
  }
  EXPECT_EQ(names, (std::set<std::string>{"tessel_import_file T", "tessel_inspect_dump_json T",
                                          "tessel_last_error T", "tessel_version T"}));
}

TEST(LibraryInterface, HeaderWorksFromC) {
  TempDir dir;
  EXPECT_EQ(c_header_exercise((dir / "missing.sql").c_str(), kFixture.c_str()), 0);
}

TEST(LibraryInterface, VersionIsOneConstant) {
  EXPECT_STREQ(tessel_version(), "1.0.0");
  // The same pointer from each call: the version is one constant string, not text built per call.
  EXPECT_EQ(tessel_version(), tessel_version());
}

TEST(LibraryInterface, InspectionArgumentsAndMessages) {
  TempDir dir;
  const std::string missing = dir / "missing.sql";
  // The message is "Failed to open SQL file: " (25 characters) plus this 3000-character path, 3025
  // in all, so the library must cut it to its first 2047 characters.
  const std::string long_path = "/" + std::string(2999, 'p');
  const struct {
    const char *path;
    std::string message;
  } cases[] = {
      {nullptr, "sql_path cannot be NULL or empty"},
      {"", "sql_path cannot be NULL or empty"},
      {missing.c_str(), "Failed to open SQL file: " + missing},
      {long_path.c_str(), ("Failed to open SQL file: " + long_path).substr(0, 2047)},
  };
  for (const auto &c : cases) {
    // Labels each case in failure output; a null path is shown as "(null)".
    SCOPED_TRACE(c.path ? c.path : "(null)");
    EXPECT_STREQ(tessel_inspect_dump_json(c.path), "{}");
    EXPECT_EQ(std::string(tessel_last_error()), c.message);
  }
  // The long-path case runs last, so its cut message is what remains here.
  EXPECT_EQ(strlen(tessel_last_error()), 2047u);
}

TEST(LibraryInterface, ASuccessfulCallEmptiesTheLastError) {
  EXPECT_STREQ(tessel_inspect_dump_json(nullptr), "{}");
  ASSERT_STRNE(tessel_last_error(), "");
  const std::string report = tessel_inspect_dump_json(kFixture.c_str());
  // rfind at position 0 tests only whether the report starts with this text.
  EXPECT_EQ(report.rfind("{\n    \"sql_path\": ", 0), 0u) << report;
  EXPECT_STREQ(tessel_last_error(), "");

  EXPECT_STREQ(tessel_inspect_dump_json(""), "{}");
  // A failed import argument check also starts from an empty message.
  EXPECT_EQ(tessel_import_file("x.sql", nullptr, nullptr), -1);
  EXPECT_STREQ(tessel_last_error(), "wiki_root_dir cannot be NULL or empty");
}

TEST(LibraryInterface, ImportArgumentsAreChecked) {
  const struct {
    const char *sql, *root;
    const char *message;
  } cases[] = {
      {nullptr, "/tmp/x", "sql_path cannot be NULL or empty"},
      {"", "/tmp/x", "sql_path cannot be NULL or empty"},
      {nullptr, nullptr, "sql_path cannot be NULL or empty"},
      {"d.sql", nullptr, "wiki_root_dir cannot be NULL or empty"},
      {"d.sql", "", "wiki_root_dir cannot be NULL or empty"},
  };
  for (const auto &c : cases) {
    // The case with both arguments null shows sql_path is checked before wiki_root_dir.
    EXPECT_EQ(tessel_import_file(c.sql, c.root, nullptr), -1);
    EXPECT_STREQ(tessel_last_error(), c.message);
  }
}

TEST(LibraryInterface, ImportOfAMissingDumpLeavesAnEmptyWorkDirectoryAndNoRepository) {
  TempDir dir;
  const std::string root = dir / "wiki/root";
  const std::string missing = dir / "missing.sql";
  EXPECT_EQ(tessel_import_file(missing.c_str(), root.c_str(), nullptr), -1);
  EXPECT_EQ(std::string(tessel_last_error()), "Failed to open SQL file: " + missing);
  // The work directory under the root is made before the dump is opened, and is left in place,
  // empty, when the open fails.
  ASSERT_TRUE(std::filesystem::is_directory(root + "/.tessel_tmp"));
  EXPECT_TRUE(std::filesystem::is_empty(root + "/.tessel_tmp"));
  EXPECT_FALSE(path_exists(root + "/.git"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(root)) ++entries;
  // The work directory must be the root's only entry: nothing else is created, including the
  // nested root's own contents.
  EXPECT_EQ(entries, 1u);
}

// The library keeps a repository the way the tool does: notes on each
// revision's commit, so that the import of a later dump adds only what is
// new and the same dump again adds nothing.
TEST(LibraryInterface, ImportsKeepTheirNotesAndAddOnlyWhatIsNew) {
  TempDir dir;
  const std::string root = dir / "wiki";
  const std::string fixtures = std::string(TESSEL_TEST_FIXTURES) + "/update/";
  // rev-list --count prints the number and a newline; std::stoul below reads the digits and stops
  // at the newline.
  auto commits = [&] { return git_out(root, {"rev-list", "--count", "HEAD"}); };

  ASSERT_EQ(tessel_import_file((fixtures + "early.sql").c_str(), root.c_str(), nullptr), 0)
      << tessel_last_error();
  const std::string early = commits();
  // The notes live under the "tessel" ref; %N prints each commit's note text.
  EXPECT_NE(git_out(root, {"log", "--notes=tessel", "--format=%N"}).find("mediawiki-revision: "),
            std::string::npos);

  ASSERT_EQ(tessel_import_file((fixtures + "later.sql").c_str(), root.c_str(), nullptr), 0)
      << tessel_last_error();
  const std::string later = commits();
  EXPECT_GT(std::stoul(later), std::stoul(early));

  ASSERT_EQ(tessel_import_file((fixtures + "later.sql").c_str(), root.c_str(), nullptr), 0)
      << tessel_last_error();
  // Importing the same later dump again adds no commit and leaves the working tree clean.
  EXPECT_EQ(commits(), later);
  EXPECT_EQ(git_out(root, {"status", "--porcelain"}), "");
}

}  // namespace
