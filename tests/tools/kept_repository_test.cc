// A repository kept up to date dump after dump: what would spoil it (a
// clone without the notes, an older dump, an incomplete one) is refused
// before anything is written, by the import and alike by its dry run; and
// what is imported reads back as a fresh import of the newer dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mw_plan/kept_holdings.h"
#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::read_file;
using testing_support::run_command_with_input;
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

// The lines of text that do not start with any of prefixes.
std::string without_lines(const std::string &text, const std::vector<std::string> &prefixes) {
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    bool dropped = false;
    for (const std::string &prefix : prefixes) dropped = dropped || line.starts_with(prefix);
    if (!dropped) kept += line;
  }
  return kept;
}

// The fixture with every line that starts with one of gone dropped, and
// each of replaced's first strings turned into its second.
std::string edited(const std::string &name, const std::string &path,
                   const std::vector<std::string> &gone,
                   const std::vector<std::pair<std::string, std::string>> &replaced = {}) {
  std::string out = without_lines(read_file(fixture(name)), gone);
  for (const auto &[from, to] : replaced) {
    const size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
  }
  write_file(path, out);
  return path;
}

// The dump at from, a month later, with its page without revisions
// (Empty_Page) renamed Still_Empty, written to path.
void write_empty_page_renamed(const std::string &from, const std::string &path) {
  std::string sql = read_file(from);
  for (const auto &[was, now] :
       {std::pair<std::string, std::string>{"(6,0,'Empty_Page',0)", "(6,0,'Still_Empty',0)"},
        {"Dump completed on 2024-06-01", "Dump completed on 2024-07-01"}}) {
    ASSERT_NE(sql.find(was), std::string::npos) << was;
    sql.replace(sql.find(was), was.size(), now);
  }
  write_file(path, sql);
}

// early.sql with its page and revision rows given twice, as a backup that
// holds its database twice has them.
std::string dumped_twice(const std::string &path) {
  const std::string sql = read_file(fixture("early.sql"));
  const size_t begin = sql.find("CREATE TABLE `page`"), end = sql.find("\n-- Dump completed");
  write_file(path, sql.substr(0, end) + "\n" + sql.substr(begin, end - begin) + sql.substr(end));
  return path;
}

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

// Brings the notes of a repository today's build wrote to what a build
// from before the notes said what a commit left out and which page an
// "Initialize" commit is of: those lines and notes go, the record loses
// the dump's dates, and the kept holdings (kept only when keep_holdings)
// lose the "Initialize" files and the marks. The notes commit is replaced
// by one of the same parent, so the holdings still describe the branch.
void make_older(const std::string &repo, bool keep_holdings) {
  const std::string git_dir = first_line(git_out(repo, {"rev-parse", "--absolute-git-dir"}));
  const std::vector<std::string> env = {"GIT_INDEX_FILE=" + git_dir + "/older-index"};
  git_out(repo, {"read-tree", "refs/notes/tessel"}, env);
  const auto put = [&](const std::string &path, const std::string &content) {
    const auto blob =
        run_command_with_input({"git", "-C", repo, "hash-object", "-w", "--stdin"}, &content);
    ASSERT_EQ(blob.exit_code, 0);
    git_out(repo, {"update-index", "--cacheinfo", "100644," + first_line(blob.out) + "," + path},
            env);
  };
  std::vector<uint32_t> initialized;
  std::string holdings_path;
  const std::string listing = git_out(repo, {"ls-tree", "-r", "refs/notes/tessel"});
  for (size_t at = 0; at < listing.size();) {
    const size_t end = listing.find('\n', at);
    const std::string entry = listing.substr(at, end - at);
    at = end + 1;
    const std::string id = entry.substr(12, entry.find('\t') - 12);
    const std::string path = entry.substr(entry.find('\t') + 1);
    const std::string content = git_out(repo, {"cat-file", "blob", id});
    if (path.starts_with("tessel-holdings/")) {
      holdings_path = path;
    } else if (path.starts_with("tessel/")) {
      put(path, without_lines(content, {"newest revision: ", "dump completed: "}));
    } else if (!contains(content, "mediawiki-revision: ")) {
      initialized.push_back(static_cast<uint32_t>(std::stoul(content.substr(16))));
      git_out(repo, {"update-index", "--force-remove", path}, env);
    } else {
      put(path, without_lines(content, {"mediawiki-hidden:"}));
    }
  }
  ASSERT_FALSE(holdings_path.empty());
  if (keep_holdings) {
    kept_holdings kept;
    ASSERT_TRUE(decode_kept_holdings(
        git_out(repo, {"cat-file", "blob", "refs/notes/tessel:" + holdings_path}), &kept));
    for (uint32_t page : initialized) kept.page_paths.erase(page);
    kept.marks.clear();
    put(holdings_path, encode_kept_holdings(kept));
  } else {
    git_out(repo, {"update-index", "--force-remove", holdings_path}, env);
  }
  const std::string tree = first_line(git_out(repo, {"write-tree"}, env));
  std::vector<std::string> args = {"commit-tree", tree, "-m", "Notes added by tessel"};
  const auto parent = testing_support::run_command(
      {"git", "-C", repo, "rev-parse", "--verify", "-q", "refs/notes/tessel^"});
  if (parent.exit_code == 0) args.insert(args.end(), {"-p", first_line(parent.out)});
  git_out(repo, {"update-ref", "refs/notes/tessel", first_line(git_out(repo, args))});
  std::remove((git_dir + "/older-index").c_str());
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

// A repository an older build wrote, with its kept holdings or without
// (someone committed on top since, say).
struct older_case {
  const char *name;
  bool keep_holdings;
};
constexpr older_case kOlderRepositories[] = {{"with its kept holdings", true},
                                             {"read from its history", false}};

std::string up_to_date(const std::string &repo, const std::string &dump, int revisions) {
  return repo + " is up to date with " + dump + ": its " + std::to_string(revisions) +
         " revisions are in the history already\n";
}

// later.sql with the rev_deleted of each revision given set to the bits.
std::string later_hiding(const std::string &path, const std::vector<std::pair<int, int>> &deleted) {
  std::string sql = read_file(fixture("later.sql"));
  for (const auto &[rev, bits] : deleted) {
    const std::string row = "(" + std::to_string(rev) + ",";
    const size_t at = sql.find(row, sql.find("INSERT INTO `revision`"));
    const size_t end = sql.find(')', at);
    sql.replace(end - 1, 1, std::to_string(bits));
  }
  write_file(path, sql);
  return path;
}

// Its notes do not say which fields its commits left out: the same dump
// again, which hides revision 2's text and revision 5's user and comment,
// says it is up to date and nothing else.
TEST(KeptRepository, AnOlderBuildsRepositoryTakesTheSameDumpWithoutAWarning) {
  for (const older_case &c : kOlderRepositories) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = dir / "wiki";
    const std::string dump = later_hiding(dir / "hidden.sql", {{5, 6}});
    ASSERT_NO_FATAL_FAILURE(import_ok({dump, repo}));
    ASSERT_NO_FATAL_FAILURE(make_older(repo, c.keep_holdings));
    const auto dry = run_tool({"import", "--dry-run", dump, repo});
    EXPECT_EQ(dry.exit_code, 0);
    EXPECT_FALSE(contains(dry.out + dry.err, "hidden on the wiki since"));
    const auto r = run_tool({"import", dump, repo});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, up_to_date(repo, dump, 10));
  }
}

// Where its commits show what they hold, the warning says what is true:
// revision 2's text, revision 4's user and revision 5's comment, imported
// before the wiki hid them, are in the history; so is revision 1's user,
// hidden after the first update, and only it is new to the second.
TEST(KeptRepository, AnOlderBuildsRepositoryWarnsOfWhatItsCommitsHold) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  ASSERT_NO_FATAL_FAILURE(make_older(repo, true));
  const auto first = run_tool({"import", later_hiding(dir / "first.sql", {{4, 4}, {5, 2}}), repo});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_TRUE(contains(first.out + first.err,
                       "revisions hidden on the wiki since they were imported: 3 (revision 2, 4, "
                       "5)"));
  const auto second =
      run_tool({"import", later_hiding(dir / "second.sql", {{1, 4}, {4, 4}, {5, 2}}), repo});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // Those it told of already are not told again.
  EXPECT_TRUE(contains(second.out + second.err,
                       "revisions hidden on the wiki since they were imported: 1 (revision 1);"))
      << second.out << second.err;
}

// Its "Initialize" commits have no notes: pages that only ever had one,
// renamed or deleted on the wiki, end as a fresh import of the newer dump
// has them, as does a page whose title stayed (Empty_Page of early.sql);
// then it is up to date.
TEST(KeptRepository, AnOlderBuildsPagesWithoutRevisionsEndAsAFreshImport) {
  struct update_case {
    older_case older;
    const char *first, *newer;
    int revisions;
    std::vector<std::string> removed;
    const char *engine = "--engine=fast";
  };
  const update_case cases[] = {
      {kOlderRepositories[0],
       "no_revisions_early.sql",
       "no_revisions_later.sql",
       2,
       {"Lonely.wiki", "Gone.wiki"}},
      {kOlderRepositories[1],
       "no_revisions_early.sql",
       "no_revisions_later.sql",
       2,
       {"Lonely.wiki", "Gone.wiki"},
       "--engine=commands"},
      {kOlderRepositories[0], "early.sql", "later.sql", 10, {"Doomed.wiki (page 3)"}},
  };
  for (const update_case &c : cases) {
    SCOPED_TRACE(std::string(c.older.name) + ", " + c.newer + ", " + c.engine);
    TempDir dir;
    const std::string repo = dir / "wiki", fresh = dir / "fresh";
    ASSERT_NO_FATAL_FAILURE(import_ok({fixture(c.first), repo}));
    ASSERT_NO_FATAL_FAILURE(make_older(repo, c.older.keep_holdings));
    std::string summary;
    ASSERT_NO_FATAL_FAILURE(import_ok({c.engine, fixture(c.newer), repo}, &summary));
    ASSERT_NO_FATAL_FAILURE(import_ok({fixture(c.newer), fresh}));
    EXPECT_EQ(tree_of(repo), tree_of(fresh));
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
    for (const std::string &file : c.removed) EXPECT_TRUE(contains(summary, "    " + file));
    // Revision 2 of later.sql, hidden since early.sql, is warned of after
    // the first line, truly.
    const auto again = run_tool({"import", fixture(c.newer), repo});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(first_line(again.out) + "\n", up_to_date(repo, fixture(c.newer), c.revisions));
  }
}

// What the first update worked out stays known: its record and holdings
// are this build's, so no walk follows, and a page without revisions whose
// file an older build's "Initialize" commit wrote is still moved when it is
// renamed later.
TEST(KeptRepository, AnOlderBuildsInitializeFilesStayKnownAfterItsFirstUpdate) {
  TempDir dir;
  const std::string repo = dir / "wiki", fresh = dir / "fresh";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("early.sql"), repo}));
  ASSERT_NO_FATAL_FAILURE(make_older(repo, true));
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("later.sql"), repo}));
  ASSERT_NO_FATAL_FAILURE(write_empty_page_renamed(fixture("later.sql"), dir / "renamed.sql"));
  std::string summary;
  ASSERT_NO_FATAL_FAILURE(import_ok({dir / "renamed.sql", repo}, &summary));
  ASSERT_NO_FATAL_FAILURE(import_ok({dir / "renamed.sql", fresh}));
  EXPECT_TRUE(contains(summary, "Empty_Page.wiki -> Still_Empty.wiki"));
  EXPECT_EQ(tree_of(repo), tree_of(fresh));
  EXPECT_EQ(git_out(repo, {"log", "--format=%s", "--grep=^Initialize"}), "Initialize Empty_Page\n");
}

// A run of the tool with the git commands it made, as GIT_TRACE tells them.
struct traced_run {
  testing_support::command_result result;
  std::string trace;
  // Whether it read the history with git log.
  bool walked() const { return trace.find("trace: built-in: git log ") != std::string::npos; }
};

traced_run run_traced(const std::vector<std::string> &args, const std::string &trace_path) {
  std::remove(trace_path.c_str());
  traced_run run;
  run.result = run_tool(args, {"GIT_TRACE=" + trace_path});
  run.trace = read_file(trace_path);
  return run;
}

// Found up to date, it keeps what its walk of the history learnt (the
// fields its commits left out, the "Initialize" files) in one notes commit
// with today's record, the branch as it was, so that the next run walks no
// more, writes nothing, and still knows all of it: no false warning of
// revision 5's hidden fields, and Empty_Page renamed later moves its file.
TEST(KeptRepository, AnOlderBuildsRepositoryFoundUpToDateIsWalkedOnce) {
  for (const older_case &c : kOlderRepositories) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = dir / "wiki", fresh = dir / "fresh", trace = dir / "trace";
    const std::string dump = later_hiding(dir / "hidden.sql", {{5, 6}});
    ASSERT_NO_FATAL_FAILURE(import_ok({dump, repo}));
    ASSERT_NO_FATAL_FAILURE(make_older(repo, c.keep_holdings));
    const std::string branch = git_out(repo, {"rev-parse", "HEAD"});
    const std::string older = first_line(git_out(repo, {"rev-parse", "refs/notes/tessel"}));
    const std::string ref = first_line(git_out(repo, {"symbolic-ref", "HEAD"}));

    const traced_run dry = run_traced({"import", "--dry-run", dump, repo}, trace);
    EXPECT_EQ(dry.result.exit_code, 0) << dry.result.err;
    EXPECT_EQ(first_line(git_out(repo, {"rev-parse", "refs/notes/tessel"})), older);

    for (const char *run : {"first, walking", "second, not walking"}) {
      SCOPED_TRACE(run);
      const bool first = run[0] == 'f';
      const traced_run r = run_traced({"import", dump, repo}, trace);
      EXPECT_EQ(r.result.exit_code, 0);
      EXPECT_EQ(r.result.err, "");
      EXPECT_EQ(r.result.out, up_to_date(repo, dump, 10));
      EXPECT_EQ(r.walked(), first) << r.trace;
      EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD"}), branch);
      // One notes commit on the older one, changing only the record and
      // the holdings; none the second time.
      EXPECT_EQ(first_line(git_out(repo, {"rev-parse", "refs/notes/tessel^"})), older);
      EXPECT_EQ(git_out(repo, {"diff", "--name-only", older, "refs/notes/tessel"}),
                "tessel-holdings/" + ref + "\ntessel/" + ref + "\n");
    }
    EXPECT_TRUE(contains(git_out(repo, {"cat-file", "blob", "refs/notes/tessel:tessel/" + ref}),
                         "dump completed: "));

    ASSERT_NO_FATAL_FAILURE(write_empty_page_renamed(dump, dir / "renamed.sql"));
    const traced_run renamed = run_traced({"import", dir / "renamed.sql", repo}, trace);
    EXPECT_EQ(renamed.result.exit_code, 0) << renamed.result.err;
    EXPECT_FALSE(renamed.walked()) << renamed.trace;
    EXPECT_TRUE(contains(renamed.result.out, "Empty_Page.wiki -> Still_Empty.wiki"));
    ASSERT_NO_FATAL_FAILURE(import_ok({dir / "renamed.sql", fresh}));
    EXPECT_EQ(tree_of(repo), tree_of(fresh));
  }
}

// Only a file tessel's own "Initialize" commit wrote, and nobody touched
// since, is taken for one: each of these stays where it is.
TEST(KeptRepository, AnOlderBuildsUpdateLeavesFilesItDidNotWrite) {
  TempDir dir;
  const std::string repo = dir / "wiki";
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("no_revisions_early.sql"), repo}));
  ASSERT_NO_FATAL_FAILURE(make_older(repo, true));
  const std::vector<std::string> tessel = {
      "GIT_AUTHOR_NAME=MediaWiki Importer", "GIT_AUTHOR_EMAIL=importer@wiki.invalid",
      "GIT_COMMITTER_NAME=MediaWiki Importer", "GIT_COMMITTER_EMAIL=importer@wiki.invalid"};
  const std::vector<std::string> someone = {
      "GIT_AUTHOR_NAME=Someone", "GIT_AUTHOR_EMAIL=someone@example.org",
      "GIT_COMMITTER_NAME=Someone", "GIT_COMMITTER_EMAIL=someone@example.org"};
  struct commit_step {
    std::vector<std::string> who;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  };
  const commit_step steps[] = {
      {someone, {{"Stranger.wiki", ""}}, "Initialize Stranger"},
      {tessel, {{"Pair.wiki", ""}, {"Pair_Two.wiki", ""}}, "Initialize Pair"},
      {tessel, {{"Elsewhere.wiki", ""}}, "Initialize Other"},
      {tessel, {{"Longer.wiki", ""}}, "Initialize Longer\n\nand more"},
      {tessel, {{"Written.wiki", "text"}}, "Initialize Written"},
      {tessel, {{"notes.txt", ""}}, "Initialize notes.txt"},
      {tessel, {{"Edited.wiki", ""}}, "Initialize Edited"},
      {someone, {{"Edited.wiki", "by hand"}}, "Edited by hand"},
      {tessel, {{"Restored.wiki", ""}}, "Initialize Restored"},
      {someone, {{"Restored.wiki", "by hand"}}, "Restored: edit"},
      {someone, {{"Restored.wiki", ""}}, "Restored: emptied"},
  };
  for (const commit_step &step : steps) {
    for (const auto &[path, content] : step.files) {
      write_file(repo + "/" + path, content);
      git_out(repo, {"add", path});
    }
    git_out(repo, {"commit", "-q", "-m", step.message}, step.who);
  }
  std::string summary;
  ASSERT_NO_FATAL_FAILURE(import_ok({fixture("no_revisions_later.sql"), repo}, &summary));
  const std::string files = git_out(repo, {"ls-tree", "--name-only", "HEAD"});
  for (const char *stays : {"Stranger.wiki", "Pair.wiki", "Pair_Two.wiki", "Elsewhere.wiki",
                            "Longer.wiki", "Written.wiki", "notes.txt", "Edited.wiki",
                            "Restored.wiki", "Home.wiki", "Lonely_Renamed.wiki"})
    EXPECT_TRUE(contains(files, std::string(stays) + "\n")) << stays;
  // tessel's own, among them, go.
  EXPECT_FALSE(contains(files, "Lonely.wiki\n"));
  EXPECT_FALSE(contains(files, "Gone.wiki\n"));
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
