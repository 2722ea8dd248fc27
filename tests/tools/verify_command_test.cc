// tessel verify as a user runs it on a repository an import wrote: the
// import's own settings, the wiki the dump is of, and what the index and
// the work tree hold that no commit does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::path_exists;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Every case imports this fixture and verifies against it, unless the case asks for another wiki's
// dump.
std::string early_dump() { return std::string(TESSEL_TEST_FIXTURES) + "/update/early.sql"; }

// Two authors files: two of early.sql's users each, mapped differently.
std::string authors_option(const char *file) {
  // Both authors files sit beside early.sql in the update fixtures, so a case names only the file.
  return std::string("--authors-file=") + TESSEL_TEST_FIXTURES + "/update/" + file;
}

// The same dump, but of a database of another name: the same pages and
// revision ids, so that only the wiki's name tells it apart.
std::string other_wiki_dump(const TempDir &dir) {
  // Only the first "Database: updwiki" is replaced; the rest of the text, pages and revision ids
  // included, is copied unchanged into the case's own temporary folder.
  std::string text = read_file(early_dump());
  const std::string ours = "Database: updwiki";
  const size_t at = text.find(ours);
  // Without the name there is nothing to change, and the empty result makes the caller's assertion
  // fail instead of verifying the unchanged dump as if it were another wiki's.
  if (at == std::string::npos) return "";
  text.replace(at, ours.size(), "Database: otherwiki");
  write_file(dir / "other.sql", text);
  return dir / "other.sql";
}

// A program the repository's configuration names, which must never run:
// it leaves a file behind when it does.
std::string trap(const TempDir &dir) {
  const std::string script = dir / "trap.sh";
  // Run as anything, the script first touches "ran" in the case's folder, then copies its input to
  // its output with cat, so as a filter it would leave contents as they were and only the file
  // would show it ran.
  write_file(script, "#!/bin/sh\ntouch '" + (dir / "ran") + "'\ncat\n");
  // owner_all gives the owner execute permission; without it git could not start the script, and
  // the absent "ran" file would prove nothing.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// Each case imports with its options, lets the owner change the copy, runs verify and checks the
// exit code and the lines it prints; no case may run a program the repository's configuration
// names.
TEST(VerifyCommand, TellsTheTruthAboutWhatTheRepositoryHolds) {
  struct verify_case {
    const char *name;
    // Cases with equal import options share one import, keyed by this vector.
    std::vector<std::string> import_options;
    // What the owner does to the repository after the import.
    std::function<void(const std::string &repo, const TempDir &dir)> change;
    std::vector<std::string> verify_options;
    // When set, verify is given other_wiki_dump instead of early.sql.
    bool other_wiki;
    int exit_code;
    // Each string must appear somewhere in verify's standard output; their order is not checked.
    std::vector<std::string> said;
  };
  // Used where verify sees the repository exactly as the import left it.
  const auto nothing = [](const std::string &, const TempDir &) {};
  const verify_case cases[] = {
      {"clean",
       {},
       nothing,
       {},
       false,
       0,
       {"  settings:    layout flat, extension .wiki, every namespace, hidden fields left out "
        "(as the import recorded them, unless given)\n",
        "  work tree:   the index and the work tree hold the branch's page files\n",
        "  revisions:   7 of 7 have their commit", "\nEverything matches.\n"}},
      {"sharded, verified without --layout",
       {"--layout=sharded"},
       nothing,
       {},
       false,
       0,
       {"  settings:    layout sharded,", "  page files:  6 of 6 hold", "\nEverything matches.\n"}},
      {"every recorded option, none given",
       {"--extension=.mediawiki", "--namespaces=1", "--include-hidden"},
       nothing,
       {},
       false,
       0,
       {"extension .mediawiki, namespaces 1, hidden fields included", "  page files:  1 of 1 hold",
        "\nEverything matches.\n"}},
      {"an option the record contradicts",
       {"--layout=sharded"},
       nothing,
       {"--layout=flat"},
       false,
       1,
       {"  the repository: it was imported with --layout=sharded, and verify asks for "
        "--layout=flat (verified as asked)\n",
        "  Home.wiki: missing;"}},
      {"another wiki's dump",
       {},
       nothing,
       {},
       true,
       1,
       {"Nothing was compared: the dump is of wiki 'otherwiki', the repository of wiki "
        "'updwiki'.\n"}},
      {"an uncommitted edit",
       {},
       [](const std::string &repo, const TempDir &) {
         // Appending changes the work tree only, so the index and HEAD still agree with each
         // other.
         write_file(repo + "/Home.wiki", read_file(repo + "/Home.wiki") + "local edit\n");
       },
       {},
       false,
       1,
       {"  work tree:   1 page file has changes not committed\n",
        "\n1 difference:\n  Home.wiki: changed in the work tree, not committed\n"}},
      {"a staged change",
       {},
       [](const std::string &repo, const TempDir &) {
         // Writing then adding leaves the index and the work tree equal, and both different from
         // the commit.
         write_file(repo + "/Talk/Home.wiki", "staged\n");
         git_out(repo, {"add", "Talk/Home.wiki"});
       },
       {},
       false,
       1,
       {"  Talk/Home.wiki: a change is staged, not committed\n"}},
      {"a staged change, then edited again",
       {},
       [](const std::string &repo, const TempDir &) {
         // Staged, then written again: the index and the work tree differ from the commit and from
         // each other, so verify joins both findings with "; ".
         write_file(repo + "/Home.wiki", "staged\n");
         git_out(repo, {"add", "Home.wiki"});
         write_file(repo + "/Home.wiki", "and edited\n");
       },
       {},
       false,
       1,
       {"  Home.wiki: a change is staged, not committed; changed in the work tree, not "
        "committed\n"}},
      {"a page file deleted, not committed",
       {},
       [](const std::string &repo, const TempDir &) {
         // The index still holds the file; only the work tree has lost it.
         std::filesystem::remove(repo + "/Quiet.wiki");
       },
       {},
       false,
       1,
       {"  Quiet.wiki: deleted from the work tree, not committed\n"}},
      {"a page file's removal staged",
       {},
       [](const std::string &repo, const TempDir &) {
         // --cached takes the file out of the index only and leaves it in the work tree.
         git_out(repo, {"rm", "-q", "--cached", "Quiet.wiki"});
       },
       {},
       false,
       1,
       {"  Quiet.wiki: its removal is staged, not committed\n"}},
      {"a symbolic link in place of a page file",
       {},
       [](const std::string &repo, const TempDir &) {
         std::filesystem::remove(repo + "/Home.wiki");
         // The page file becomes a link to a file outside the repository; verify has to report it
         // as not a regular file.
         std::filesystem::create_symlink("/etc/passwd", repo + "/Home.wiki");
       },
       {},
       false,
       1,
       {"  Home.wiki: not a regular file in the work tree\n"}},
      {"the notes not fetched",
       {},
       [](const std::string &repo, const TempDir &) {
         // Deleting the notes ref leaves the repository as a clone that fetched only branches, and
         // verify must say how to fetch the notes.
         git_out(repo, {"update-ref", "-d", "refs/notes/tessel"});
       },
       {},
       false,
       1,
       {"  revisions:   not checked: the repository has no notes on refs/notes/tessel\n",
        "git fetch origin 'refs/notes/tessel:refs/notes/tessel'"}},
      {"an authors file, not given to verify",
       {authors_option("early_authors.txt")},
       nothing,
       {},
       false,
       0,
       {"hidden fields left out, an authors file of 2 users (as the import recorded them",
        "\nEverything matches.\n"}},
      {"the same authors file given",
       {authors_option("early_authors.txt")},
       nothing,
       {authors_option("early_authors.txt")},
       false,
       0,
       {"\nEverything matches.\n"}},
      {"another authors file given",
       {authors_option("early_authors.txt")},
       nothing,
       {authors_option("other_authors.txt")},
       false,
       1,
       {"  the repository: it was imported with an authors file of 2 users, ",
        ", and verify asks for an authors file of 2 users, "}},
      {"an authors file given where the import had none",
       {},
       nothing,
       {authors_option("early_authors.txt")},
       false,
       1,
       {"  the repository: it was imported with no authors file, and verify asks for an "
        "authors file of 2 users, "}},
      {"an authors file recorded by an older build, which kept no copy",
       {authors_option("early_authors.txt")},
       [](const std::string &repo, const TempDir &dir) {
         // The notes as an older build left them: the record, no copy.
         const std::vector<std::string> index = {"GIT_INDEX_FILE=" + (dir / "notes-index")};
         // Every git call here uses a separate index file, so the repository's own index is never
         // touched; the helper keeps the first line of the output.
         const auto line = [&](const std::vector<std::string> &args) {
           std::string out = git_out(repo, args, index);
           return out.substr(0, out.find('\n'));
         };
         line({"read-tree", "refs/notes/tessel"});
         // The kept copy is stored under tessel-authors/ followed by the symbolic-ref HEAD output;
         // removing it from the scratch index drops it from the notes tree and keeps the record.
         line({"update-index", "--force-remove",
               "tessel-authors/" + line({"symbolic-ref", "HEAD"})});
         const std::string tree = line({"write-tree"});
         // The new notes commit has the old one as its parent, and the notes ref is moved to it.
         line({"update-ref", "refs/notes/tessel",
               line({"commit-tree", tree, "-p", "refs/notes/tessel", "-m", "Notes"})});
       },
       {},
       false,
       0,
       {"hidden fields left out, the authors file recorded but not kept (an older import's) "
        "(as the import recorded them",
        "\nEverything matches.\n"}},
      {"the kept copy of the authors file altered",
       {authors_option("early_authors.txt")},
       [](const std::string &repo, const TempDir &dir) {
         using namespace std::string_literals;
         // The s suffix keeps the NUL separators; a plain literal would end at the first of them.
         write_file(dir / "forged",
                    "Ann\0Mallory\0mallory@example.org\nBob\0Bob Builder\0"
                    "bob@example.org\n"s);
         const auto line = [&repo](const std::vector<std::string> &args) {
           std::string out = git_out(repo, args);
           return out.substr(0, out.find('\n'));
         };
         // The blob the notes keep for the checked-out branch.
         const std::string kept = line(
             {"rev-parse", "refs/notes/tessel:tessel-authors/" + line({"symbolic-ref", "HEAD"})});
         // git replace makes that blob id read as the forged contents, so the notes still name the
         // same id while its contents no longer match the authors file.
         git_out(repo, {"replace", kept, line({"hash-object", "-w", dir / "forged"})});
       },
       {},
       false,
       1,
       {"  the repository: its record names an authors file, and the notes hold no copy of it "
        "that matches (verified without one; give --authors-file)\n"}},
      {"a branch not checked out: its work tree is not the branch's",
       {"--branch=wiki"},
       [](const std::string &repo, const TempDir &) {
         // With --branch=wiki the branch is not checked out, so this file in the work tree is not
         // compared and verify still finds everything matching.
         write_file(repo + "/Home.wiki", "the owner's own file\n");
       },
       {"--branch=wiki"},
       false,
       0,
       {"Verified ", " (refs/heads/wiki) against ", "\nEverything matches.\n"}},
      {"programs the repository names are not run",
       {},
       [](const std::string &repo, const TempDir &dir) {
         const std::string script = trap(dir);
         // Each filter command and core.fsmonitor name the trap; core.hooksPath names the case's
         // folder, where the trap is copied as post-index-change.
         for (const char *key : {"filter.trap.clean", "filter.trap.smudge", "filter.trap.process",
                                 "core.fsmonitor", "core.hooksPath"})
           git_out(repo,
                   {"config", key, key == std::string("core.hooksPath") ? dir.path() : script});
         // A required filter makes git fail rather than skip it, so nothing can pass only because
         // the filter was silently left out.
         git_out(repo, {"config", "filter.trap.required", "true"});
         // The attribute applies the trap filter to every path in the work tree.
         write_file(repo + "/.gitattributes", "* filter=trap\n");
         std::filesystem::copy_file(script, dir / "post-index-change");
         // The local edit makes verify read the work tree, where a clean filter would otherwise be
         // run.
         write_file(repo + "/Home.wiki", read_file(repo + "/Home.wiki") + "local edit\n");
       },
       {},
       false,
       1,
       {"  Home.wiki: changed in the work tree, not committed\n"}},
  };
  // One import per set of options, copied for each case that changes it.
  TempDir imports;
  std::map<std::vector<std::string>, std::string> imported;
  for (const verify_case &c : cases) {
    SCOPED_TRACE(c.name);
    // On the first sight of a set of options, operator[] inserts an empty path, which triggers the
    // import below.
    std::string &made = imported[c.import_options];
    if (made.empty()) {
      // size() already counts the new key, so the imports are named 1, 2 and so on, one folder for
      // each option set.
      made = imports / std::to_string(imported.size());
      std::vector<std::string> import = {"import", "-q"};
      import.insert(import.end(), c.import_options.begin(), c.import_options.end());
      import.insert(import.end(), {early_dump(), made});
      const auto r = run_tool(import);
      ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    TempDir dir;
    const std::string repo = dir / "wiki";
    // Each case changes a copy, so the shared import stays as imported for the cases after it;
    // copy_symlinks copies links as links rather than the files they point to.
    std::filesystem::copy(
        made, repo,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    c.change(repo, dir);
    std::vector<std::string> verify = {"verify"};
    verify.insert(verify.end(), c.verify_options.begin(), c.verify_options.end());
    const std::string dump = c.other_wiki ? other_wiki_dump(dir) : early_dump();
    // Fails when other_wiki_dump found no database name to replace.
    ASSERT_FALSE(dump.empty());
    verify.insert(verify.end(), {dump, repo});
    const auto r = run_tool(verify);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    for (const std::string &part : c.said) EXPECT_TRUE(contains(r.out, part));
    // Checked after every case, so any case that ran the trap fails the test.
    EXPECT_FALSE(path_exists(dir / "ran"));
  }
}

}  // namespace
