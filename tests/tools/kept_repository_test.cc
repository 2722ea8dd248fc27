// A repository kept up to date dump after dump: what would spoil it (a
// clone without the notes, an older dump, an incomplete one) is refused
// before anything is written, by the import and alike by its dry run; and
// what is imported reads back as a fresh import of the newer dump.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::string fixture(const std::string &name) {
  return std::string(TESSEL_TEST_FIXTURES) + "/update/" + name;
}

std::string tree_of(const std::string &repo) { return git_out(repo, {"rev-parse", "HEAD^{tree}"}); }

// The branch head and the notes: what a refused import must leave as it was.
std::string refs_of(const std::string &repo) {
  return testing_support::run_command(
             {"git", "-C", repo, "rev-parse", "--verify", "-q", "HEAD", "refs/notes/tessel"})
      .out;
}

void import_ok(const std::vector<std::string> &args, std::string *out = nullptr) {
  std::vector<std::string> full = {"import", "--progress=none"};
  full.insert(full.end(), args.begin(), args.end());
  const auto r = run_tool(full);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  if (out != nullptr) *out = r.out;
}

// early.sql cut after its revision rows, before the text table and the
// completion line; with_header false drops mysqldump's first line too.
std::string cut_between_statements(const std::string &dir, bool with_header) {
  std::string sql = read_file(fixture("early.sql"));
  sql = sql.substr(0, sql.find("CREATE TABLE `text`"));
  if (!with_header) sql = sql.substr(sql.find('\n') + 1);
  const std::string path = dir + (with_header ? "/cut.sql" : "/cut-headerless.sql");
  write_file(path, sql);
  return path;
}

struct exported_page {
  int id;
  const char *title;
  std::vector<int> revisions;  // revision i is of 2024-0i-01
};

// An export of the wiki holding pages, each with its revisions.
std::string export_pages(const std::string &path, const std::vector<exported_page> &pages) {
  std::string xml =
      "<mediawiki xmlns=\"http://www.mediawiki.org/xml/export-0.11/\" version=\"0.11\">\n"
      "  <siteinfo><dbname>xmlwiki</dbname><base>http://example.org/wiki/Main</base>"
      "</siteinfo>\n";
  for (const exported_page &page : pages) {
    xml += "  <page><title>" + std::string(page.title) + "</title><ns>0</ns><id>" +
           std::to_string(page.id) + "</id>\n";
    for (int i : page.revisions)
      xml += "    <revision><id>" + std::to_string(i) + "</id><timestamp>2024-0" +
             std::to_string(i) +
             "-01T00:00:00Z</timestamp><contributor><username>Ann</username>"
             "</contributor><comment>edit " +
             std::to_string(i) + "</comment><text xml:space=\"preserve\">Text " +
             std::to_string(i) + "</text></revision>\n";
    xml += "  </page>\n";
  }
  write_file(path, xml + "</mediawiki>\n");
  return path;
}

// A one-page export of the wiki with revisions 1 to n.
std::string export_of(const std::string &path, int revisions) {
  std::vector<int> ids;
  for (int i = 1; i <= revisions; ++i) ids.push_back(i);
  return export_pages(path, {{1, "Home", ids}});
}

// The fixture with every line that starts with one of gone dropped, and
// each of replaced's first strings turned into its second.
std::string edited(const std::string &name, const std::string &path,
                   const std::vector<std::string> &gone,
                   const std::vector<std::pair<std::string, std::string>> &replaced = {}) {
  const std::string sql = read_file(fixture(name));
  std::string out;
  for (size_t at = 0; at < sql.size();) {
    size_t end = sql.find('\n', at);
    end = end == std::string::npos ? sql.size() : end + 1;
    const std::string line = sql.substr(at, end - at);
    at = end;
    bool dropped = false;
    for (const std::string &start : gone) dropped = dropped || line.rfind(start, 0) == 0;
    if (!dropped) out += line;
  }
  for (const auto &[from, to] : replaced) {
    const size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
  }
  write_file(path, out);
  return path;
}

// early.sql with its page and revision rows given twice, as a backup that
// holds its database twice has them.
std::string dumped_twice(const std::string &path) {
  const std::string sql = read_file(fixture("early.sql"));
  const size_t begin = sql.find("CREATE TABLE `page`"), end = sql.find("\n-- Dump completed");
  write_file(path, sql.substr(0, end) + "\n" + sql.substr(begin, end - begin) + sql.substr(end));
  return path;
}

// Each case: the repository as it stands, then an import that is refused
// with a message naming the way out. Its dry run says the same, and
// neither moves the branch or the notes.
TEST(KeptRepository, MisusesAreRefusedBeforeAnythingIsWrittenAndTheDryRunSaysTheSame) {
  struct refusal_case {
    const char *name;
    // Makes dir/"wiki" and returns the dump the refused import reads.
    std::function<std::string(const std::string &dir)> setup;
    std::vector<std::string> told;
  };
  const std::string fetch = "git fetch origin 'refs/notes/tessel:refs/notes/tessel'";
  const refusal_case cases[] = {
      {"a clone without the notes",
       [](const std::string &dir) {
         import_ok({fixture("early.sql"), dir + "/origin"});
         testing_support::run_command({"git", "clone", "-q", dir + "/origin", dir + "/wiki"});
         return fixture("later.sql");
       },
       {"holds this wiki's page files", fetch, "--no-skip"}},
      {"a repository whose notes were deleted (as the command engine left them)",
       [](const std::string &dir) {
         import_ok({fixture("early.sql"), dir + "/wiki"});
         git_out(dir + "/wiki", {"update-ref", "-d", "refs/notes/tessel"});
         return fixture("early.sql");
       },
       {fetch, "--no-skip"}},
      {"an older SQL dump",
       [](const std::string &dir) {
         import_ok({fixture("later.sql"), dir + "/wiki"});
         return fixture("early.sql");
       },
       {"older than the one it holds", "2024-01-07 00:00:00", "2024-03-05 00:00:00", "--force"}},
      {"an older XML export",
       [](const std::string &dir) {
         import_ok({export_of(dir + "/later.xml", 3), dir + "/wiki"});
         return export_of(dir + "/early.xml", 2);
       },
       {"older than the one it holds", "2024-02-01 00:00:00", "2024-03-01 00:00:00", "--force"}},
      {"a dump cut between statements",
       [](const std::string &dir) { return cut_between_statements(dir, true); },
       {"looks incomplete", "no 'Dump completed' line", "--allow-incomplete"}},
      {"a dump without header or completion line that lacks texts",
       [](const std::string &dir) {
         import_ok({fixture("early.sql"), dir + "/wiki"});
         return cut_between_statements(dir, false);
       },
       {"looks incomplete", "the texts of 7 revision(s) are not in it", "--allow-incomplete"}},
      {"an SQL dump that lacks the newest revision of a page it still has",
       [](const std::string &dir) {
         import_ok({fixture("later.sql"), dir + "/wiki"});
         return edited("later.sql", dir + "/lacking.sql", {"(10,1,10,"});
       },
       {"lacks 1 revision(s) it holds of pages the dump still has", "(revision 10 of page 1, Home)",
        "its newest revision is of 2024-03-05 00:00:00, and the dump last imported has "
        "revisions of 2024-03-05 00:00:00",
        "--force"}},
      // A note added by hand: the holdings come out of the history.
      {"an SQL dump that lacks a page's newest revision, the holdings read from the notes",
       [](const std::string &dir) {
         import_ok({fixture("later.sql"), dir + "/wiki"});
         git_out(dir + "/wiki", {"-c", "user.name=U", "-c", "user.email=u@example.org", "notes",
                                 "--ref=tessel", "append", "-m", "checked", "HEAD"});
         return edited("later.sql", dir + "/lacking.sql", {"(12,4,12,"},
                       {{"(11,8,11,'edit 11','Dee','20240304000000',0),",
                         "(11,8,11,'edit 11','Dee','20240306000000',0);"}});
       },
       {"lacks 1 revision(s)", "(revision 12 of page 4, Homepage)",
        "its newest revision is of 2024-03-06 00:00:00, and the dump last imported has "
        "revisions of 2024-03-05 00:00:00",
        "--force"}},
      {"an XML export that lacks the newest revisions of a page it still has",
       [](const std::string &dir) {
         import_ok({export_pages(dir + "/whole.xml", {{1, "Home", {1, 2, 3}}, {2, "Other", {4}}}),
                    dir + "/wiki"});
         return export_pages(dir + "/lacking.xml", {{1, "Home", {1}}, {2, "Other", {4}}});
       },
       {"lacks 2 revision(s)", "(revision 2 of page 1, Home)",
        "its newest revision is of 2024-04-01 00:00:00, and the dump last imported has "
        "revisions of 2024-04-01 00:00:00",
        "--force"}},
  };
  for (const refusal_case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = dir / "wiki";
    std::string dump;
    ASSERT_NO_FATAL_FAILURE(dump = c.setup(dir.path()));
    const std::string before = refs_of(repo);
    const auto dry = run_tool({"import", "--dry-run", dump, repo});
    const auto refused = run_tool({"import", dump, repo});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "");
    for (const std::string &part : c.told) EXPECT_TRUE(contains(refused.err, part));
    EXPECT_EQ(dry.exit_code, 1);
    EXPECT_EQ(dry.err, refused.err);
    EXPECT_EQ(refs_of(repo), before);
  }
}

// What each refusal offers as the way out does what it says.
TEST(KeptRepository, TheWaysOutOfARefusalImport) {
  TempDir dir;
  const std::string origin = dir / "origin", clone = dir / "clone", fresh = dir / "fresh";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), origin}));
  testing_support::run_command({"git", "clone", "-q", origin, clone});
  EXPECT_EQ(run_tool({"import", fixture("later.sql"), clone}).exit_code, 1);
  git_out(clone, {"fetch", "-q", "origin", "refs/notes/tessel:refs/notes/tessel"});
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), clone}));
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), fresh}));
  EXPECT_EQ(tree_of(clone), tree_of(fresh));
  // --force takes the older dump all the same, and records it.
  const std::string head = git_out(clone, {"rev-parse", "HEAD"});
  ASSERT_NO_FATAL_FAILURE(import_ok({"--force", fixture("early.sql"), clone}));
  EXPECT_NE(git_out(clone, {"rev-parse", "HEAD"}), head);
  const std::string branch = git_out(clone, {"symbolic-ref", "HEAD"});
  EXPECT_TRUE(
      contains(git_out(clone, {"cat-file", "blob",
                               "refs/notes/tessel:tessel/" + branch.substr(0, branch.size() - 1)}),
               "newest revision: 2024-01-07 00:00:00\n"));
  // --no-skip appends everything to a branch without notes.
  const std::string other_clone = dir / "other-clone";
  testing_support::run_command({"git", "clone", "-q", origin, other_clone});
  const int before = commit_count(other_clone);
  ASSERT_NO_FATAL_FAILURE(import_ok({"--no-skip", fixture("early.sql"), other_clone}));
  EXPECT_EQ(commit_count(other_clone), 2 * before);
}

// A dump cut between the revision and the text rows, imported all the
// same, then the whole dump: every text comes in with a commit of its own,
// and the files end as a fresh import of the whole dump has them.
TEST(KeptRepository, TheCompleteDumpFillsInTheTextsAnIncompleteOneLacked) {
  TempDir dir;
  const std::string repo = dir / "wiki", fresh = dir / "fresh";
  const std::string cut = cut_between_statements(dir.path(), true);
  ASSERT_NO_FATAL_FAILURE(import_ok({"--allow-incomplete", cut, repo}));
  EXPECT_EQ(read_file(repo + "/Home.wiki"), "");
  EXPECT_TRUE(contains(git_out(repo, {"log", "-1", "--notes=tessel", "--format=%N", "HEAD^"}),
                       "mediawiki-missing: text\n"));
  std::string out;
  ASSERT_NO_FATAL_FAILURE(import_ok({"--allow-incomplete", cut, repo}, &out));
  EXPECT_TRUE(contains(out, "is up to date with"));

  const int before = commit_count(repo);
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), fresh}));
  EXPECT_EQ(commit_count(repo), before + 7);
  EXPECT_EQ(tree_of(repo), tree_of(fresh));
  EXPECT_EQ(read_file(repo + "/Home.wiki"), "Welcome home, again.");
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
  const auto again = run_tool({"import", fixture("early.sql"), repo});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_TRUE(contains(again.out, "is up to date with"));
}

// The nightly run: the same dump again says it is up to date and nothing
// else, though it hides fields the first import left out; a newer dump
// warns only of what the history really holds.
TEST(KeptRepository, TheSameDumpAgainIsUpToDateAndNothingElse) {
  for (const char *hidden : {"", "--include-hidden"}) {
    SCOPED_TRACE(hidden[0] != '\0' ? hidden : "hidden fields left out");
    TempDir dir;
    const std::string repo = dir / "wiki";
    std::vector<std::string> args;
    if (hidden[0] != '\0') args.emplace_back(hidden);
    args.push_back(fixture("later.sql"));
    args.push_back(repo);
    ASSERT_NO_FATAL_FAILURE(import_ok(args));
    std::vector<std::string> again = {"import"};
    again.insert(again.end(), args.begin(), args.end());
    const auto r = run_tool(again);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, repo + " is up to date with " + fixture("later.sql") +
                         ": its 10 revisions are in the history already\n");
  }
}

// Pages that only ever had their "Initialize" commit: renamed, the empty
// file moves; deleted, it goes; as a fresh import of the newer dump has it.
TEST(KeptRepository, PagesWithoutRevisionsRenamedOrDeletedEndAsAFreshImport) {
  TempDir dir;
  const std::string repo = dir / "wiki", fresh = dir / "fresh";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("no_revisions_early.sql"), repo}));
  std::string summary;
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("no_revisions_later.sql"), repo}, &summary));
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("no_revisions_later.sql"), fresh}));
  EXPECT_EQ(tree_of(repo), tree_of(fresh));
  EXPECT_TRUE(contains(summary, "Lonely.wiki -> Lonely_Renamed.wiki"));
  EXPECT_TRUE(contains(summary, "Gone.wiki (page 3)"));
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
  // No second "Initialize" commit for the renamed page.
  EXPECT_EQ(git_out(repo, {"log", "--format=%s", "--grep=^Initialize Lonely"}),
            "Initialize Lonely\n");
}

// The dry run goes the import's way: a page file changed by hand is
// refused, a crowded directory is warned of, and --namespaces sizes only
// what it keeps.
TEST(KeptRepository, TheDryRunChecksWhatTheImportChecks) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  write_file(repo + "/Home.wiki", "changed by hand");
  const auto dry = run_tool({"import", "--dry-run", fixture("later.sql"), repo});
  const auto real = run_tool({"import", fixture("later.sql"), repo});
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_TRUE(contains(dry.err, "Home.wiki has local changes"));
  EXPECT_EQ(dry.err, real.err);

  // 10,001 pages without revisions, all in the root.
  std::string pages = "INSERT INTO `page` VALUES ";
  for (int i = 1; i <= 10001; ++i)
    pages += (i == 1 ? "(" : ",(") + std::to_string(i) + ",0,'P" + std::to_string(i) + "',0)";
  std::string sql = read_file(fixture("no_revisions_early.sql"));
  const size_t at = sql.find("INSERT INTO `page`");
  sql.replace(at, sql.find('\n', at) - at, pages + ";");
  write_file(dir / "crowded.sql", sql);
  const auto crowded = run_tool({"import", "--dry-run", dir / "crowded.sql", dir / "new"});
  EXPECT_EQ(crowded.exit_code, 0) << crowded.err;
  EXPECT_TRUE(contains(crowded.err, "10001 page files go into one directory"));

  const auto main_only =
      run_tool({"import", "--dry-run", "--namespaces=1", fixture("early.sql"), dir / "talk"});
  EXPECT_EQ(main_only.exit_code, 0);
  // Talk:Home's one text, 560 bytes.
  EXPECT_TRUE(contains(main_only.out, "  revisions:   1\n"));
  EXPECT_TRUE(contains(main_only.out, "  texts:       560 B"));
}

// What the wiki does itself is taken: a page deleted takes its revisions
// along, and a page deleted and restored in part loses revisions from the
// middle of its history; a revision merged into another page's history is
// still in the dump. And --force takes what is refused.
TEST(KeptRepository, RevisionsTheWikiDeletedAreNoOlderDump) {
  struct taken_case {
    const char *name;
    std::vector<std::string> gone;  // lines of later.sql the dump lacks
    std::vector<std::pair<std::string, std::string>> replaced;
    std::vector<std::string> options;
    std::string told;
  };
  const taken_case cases[] = {
      {"a page deleted with its revision",
       {"(9,7,9,"},
       {{"(7,0,'Old_Title',9),", ""}},
       {},
       "Old_Title.wiki (page 7)"},
      {"a revision from the middle of a page's history", {"(6,1,6,"}, {}, {}, "is up to date"},
      {"a page's newest revision found under another page (histories merged)",
       {},
       {{"(10,1,10,", "(10,2,10,"}},
       {},
       "is up to date"},
      {"the newest revision of a page, given --force",
       {"(10,1,10,"},
       {},
       {"--force"},
       "is up to date"},
  };
  for (const taken_case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = dir / "wiki";
    ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), repo}));
    const std::string dump = edited("later.sql", dir / "newer.sql", c.gone, c.replaced);
    std::vector<std::string> args = {"import", "--progress=none"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dump);
    args.push_back(repo);
    const auto r = run_tool(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, c.told));
  }
}

// A nightly job: each step's dump imported with no terminal, after its dry
// run. Steps marked quiet print the up-to-date line and nothing else; the
// others name their news, the dry run as the import does, and only once.
TEST(KeptRepository, ANightlyJobHearsOnlyWhatChanged) {
  struct step {
    std::string dump;
    bool quiet;                     // up to date, and nothing else said
    const char *warning = nullptr;  // what the import and its dry run both warn
  };
  struct sequence {
    const char *name;
    std::function<std::vector<step>(const std::string &dir)> steps;
  };
  const char *hidden = "revisions hidden on the wiki since they were imported: 1 (revision 2)";
  const char *twice = "rows given twice alike, read once: 6 pages, 7 revisions";
  const sequence sequences[] = {
      {"the same dump, a newer one that hides an imported revision, the same again",
       [&](const std::string &) {
         return std::vector<step>{{fixture("early.sql"), false},
                                  {fixture("early.sql"), true},
                                  {fixture("later.sql"), false, hidden},
                                  {fixture("later.sql"), true}};
       }},
      {"a revision hidden with nothing else new",
       [&](const std::string &dir) {
         const std::string shown = edited("later.sql", dir + "/shown.sql", {},
                                          {{"(2,2,2,'edit 2','Bob','20240102000000',1)",
                                            "(2,2,2,'edit 2','Bob','20240102000000',0)"}});
         return std::vector<step>{{shown, false},
                                  {fixture("later.sql"), false, hidden},
                                  {fixture("later.sql"), true},
                                  {shown, true}};
       }},
      {"a dump that holds its database twice",
       [&](const std::string &dir) {
         const std::string dump = dumped_twice(dir + "/twice.sql");
         return std::vector<step>{{dump, false, twice}, {dump, true}};
       }},
  };
  for (const sequence &s : sequences) {
    SCOPED_TRACE(s.name);
    TempDir dir;
    const std::string repo = dir / "wiki";
    std::vector<step> steps;
    ASSERT_NO_FATAL_FAILURE(steps = s.steps(dir.path()));
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const auto dry = run_tool({"import", "--dry-run", steps[i].dump, repo});
      const auto r = run_tool({"import", "--progress=none", steps[i].dump, repo});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(dry.exit_code, 0) << dry.err;
      if (steps[i].quiet) {
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.rfind(repo + " is up to date with " + steps[i].dump + ": its ", 0) == 0)
            << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
        EXPECT_EQ(dry.err, "");
        EXPECT_FALSE(contains(dry.out, "warning"));
      } else if (steps[i].warning != nullptr) {
        EXPECT_TRUE(contains(r.out + r.err, steps[i].warning));
        EXPECT_TRUE(contains(dry.out + dry.err, steps[i].warning));
      }
    }
  }
}

}  // namespace
