// What an update reads of the branch: from the holdings the last import kept
// in the notes' tree when they still describe the branch and its notes, out
// of the whole history otherwise. Either way the same holdings, and an
// update after a fallback keeps sound ones again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mw_plan/branch_holdings.h"
#include "mw_plan/kept_holdings.h"
#include "mw_repo/holdings_reader.h"
#include "mw_repo/kept_holdings_reader.h"
#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::run_command_with_input;
using testing_support::TempDir;

std::string fixture(const std::string &name) {
  return std::string(TESSEL_TEST_FIXTURES) + "/update/" + name;
}

std::string line_of(const std::string &repo, const std::vector<std::string> &args,
                    const std::vector<std::string> &env = {}) {
  std::string out = git_out(repo, args, env);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void import_ok(const std::string &dump, const std::string &repo) {
  const auto r = run_tool({"import", "--progress=none", dump, repo});
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

struct both_readings {
  int kept_rc = -2;
  branch_holdings kept, history;
};

both_readings read_both(const std::string &repo) {
  both_readings both;
  const std::string head = line_of(repo, {"rev-parse", "HEAD"});
  const std::string notes = line_of(repo, {"rev-parse", "refs/notes/tessel"});
  const std::string branch = line_of(repo, {"symbolic-ref", "HEAD"});
  mw_failure failure;
  std::vector<std::string> ignored;
  both.kept_rc =
      read_kept_holdings(repo.c_str(), branch, head, notes, ".wiki", &both.kept, &failure);
  EXPECT_GE(both.kept_rc, 0) << failure.user_message();
  EXPECT_EQ(read_branch_holdings(repo.c_str(), head, ".wiki", &both.history, &ignored, &failure), 0)
      << failure.user_message();
  EXPECT_TRUE(ignored.empty());
  return both;
}

void expect_same_holdings(const branch_holdings &a, const branch_holdings &b) {
  EXPECT_EQ(a.revisions, b.revisions);
  EXPECT_EQ(a.revision_pages, b.revision_pages);
  EXPECT_EQ(a.files, b.files);
  ASSERT_EQ(a.pages.size(), b.pages.size());
  for (const auto &[page, held] : b.pages) {
    auto it = a.pages.find(page);
    ASSERT_NE(it, a.pages.end()) << "page " << page;
    EXPECT_EQ(it->second.path, held.path) << "page " << page;
    EXPECT_EQ(it->second.blob, held.blob) << "page " << page;
  }
}

// Replaces the notes commit with one of the same parent whose tree has the
// kept file as content ("" removes it): the notes then look as if the
// import had written that file itself.
void rewrite_kept_file(const std::string &repo,
                       const std::function<std::string(std::string)> &edit) {
  const std::string branch = line_of(repo, {"symbolic-ref", "HEAD"});
  const std::string path = kept_holdings_path(branch);
  const std::string index = repo + "/.git/kept-test-index";
  const std::vector<std::string> env = {"GIT_INDEX_FILE=" + index};
  git_out(repo, {"read-tree", "refs/notes/tessel"}, env);
  const std::string content =
      edit(git_out(repo, {"cat-file", "blob", "refs/notes/tessel:" + path}));
  if (content.empty()) {
    git_out(repo, {"rm", "--cached", "-q", path}, env);
  } else {
    const auto blob =
        run_command_with_input({"git", "-C", repo, "hash-object", "-w", "--stdin"}, &content);
    ASSERT_EQ(blob.exit_code, 0);
    std::string id = blob.out;
    id.pop_back();
    git_out(repo, {"update-index", "--cacheinfo", "100644," + id + "," + path}, env);
  }
  const std::string tree_id = line_of(repo, {"write-tree"}, env);
  // The first import's notes commit has no parent.
  const auto parent = run_command_with_input(
      {"git", "-C", repo, "rev-parse", "--verify", "-q", "refs/notes/tessel^"}, nullptr);
  std::vector<std::string> args = {"commit-tree", tree_id, "-m", "notes"};
  if (parent.exit_code == 0) {
    args.push_back("-p");
    args.push_back(parent.out.substr(0, parent.out.find('\n')));
  }
  const std::string commit = line_of(repo, args);
  git_out(repo, {"update-ref", "refs/notes/tessel", commit});
}

struct state_case {
  const char *what;
  // Brings the repository (after an import of the early dump) to the state;
  // returns the repository to read, which may be another one.
  std::function<std::string(const TempDir &dir, const std::string &repo)> make;
  bool kept_trusted;
};

}  // namespace

TEST(KeptHoldings, TrustedOnlyForTheStateTheyDescribeAndAlwaysTheHistorysOwn) {
  const state_case cases[] = {
      {"a fresh import", [](const TempDir &, const std::string &repo) { return repo; }, true},
      {"an update from a later dump",
       [](const TempDir &, const std::string &repo) {
         import_ok(fixture("later.sql"), repo);
         return repo;
       },
       true},
      // The renamed page's one new revision has its text hidden: its commit
      // moves the file without writing it.
      {"an update whose renamed page's text is hidden",
       [](const TempDir &, const std::string &repo) {
         import_ok(fixture("later_renamed_hidden.sql"), repo);
         return repo;
       },
       true},
      // Appending everything, it never learns what the branch held.
      {"an import told not to skip what the branch holds",
       [](const TempDir &, const std::string &repo) {
         const auto r =
             run_tool({"import", "--progress=none", "--no-skip", fixture("later.sql"), repo});
         EXPECT_EQ(r.exit_code, 0) << r.err;
         return repo;
       },
       false},
      {"a commit by hand on the branch",
       [](const TempDir &, const std::string &repo) {
         testing_support::write_file(repo + "/Home.wiki", "edited by hand\n");
         git_out(repo, {"-c", "user.name=U", "-c", "user.email=u@example.org", "commit", "-q",
                        "-am", "by hand"});
         return repo;
       },
       false},
      {"the branch reset to an earlier commit",
       [](const TempDir &, const std::string &repo) {
         git_out(repo, {"reset", "-q", "--hard", "HEAD~1"});
         return repo;
       },
       false},
      {"a note added by hand",
       [](const TempDir &, const std::string &repo) {
         git_out(repo, {"-c", "user.name=U", "-c", "user.email=u@example.org", "notes",
                        "--ref=tessel", "append", "-m", "checked", "HEAD"});
         return repo;
       },
       false},
      {"the kept file removed",
       [](const TempDir &, const std::string &repo) {
         rewrite_kept_file(repo, [](std::string) { return std::string(); });
         return repo;
       },
       false},
      {"the kept file truncated",
       [](const TempDir &, const std::string &repo) {
         rewrite_kept_file(repo, [](std::string s) { return s.substr(0, s.size() / 2); });
         return repo;
       },
       false},
      {"the kept file corrupted",
       [](const TempDir &, const std::string &repo) {
         rewrite_kept_file(repo, [](std::string s) {
           s[s.size() / 3] ^= 0x04;
           return s;
         });
         return repo;
       },
       false},
      // The history knows each revision's page; such a file does not.
      {"a kept file of a build that kept no revision's page",
       [](const TempDir &, const std::string &repo) {
         rewrite_kept_file(repo, [](const std::string &s) {
           kept_holdings kept;
           EXPECT_TRUE(decode_kept_holdings(s, &kept));
           EXPECT_FALSE(kept.revision_pages.empty());
           kept.revision_pages.clear();
           return encode_kept_holdings(kept);
         });
         return repo;
       },
       false},
      // Nothing new but a revision hidden: a notes commit of its own keeps
      // that it was told of.
      {"an up-to-date import that warned of a revision hidden since",
       [](const TempDir &dir, const std::string &repo) {
         std::string sql = testing_support::read_file(fixture("later.sql"));
         const std::string hidden = "(2,2,2,'edit 2','Bob','20240102000000',1)";
         sql.replace(sql.find(hidden), hidden.size(), "(2,2,2,'edit 2','Bob','20240102000000',0)");
         testing_support::write_file(dir / "shown.sql", sql);
         import_ok(dir / "shown.sql", repo);
         const std::string notes = line_of(repo, {"rev-parse", "refs/notes/tessel"});
         import_ok(fixture("later.sql"), repo);
         EXPECT_NE(line_of(repo, {"rev-parse", "refs/notes/tessel"}), notes);
         return repo;
       },
       true},
      {"the kept file rewritten unchanged (control)",
       [](const TempDir &, const std::string &repo) {
         rewrite_kept_file(repo, [](std::string s) { return s; });
         return repo;
       },
       true},
      {"a clone that fetched the notes",
       [](const TempDir &dir, const std::string &repo) {
         const std::string clone = dir / "clone";
         git_out(dir / "", {"clone", "-q", repo, clone});
         git_out(clone, {"fetch", "-q", "origin", "refs/notes/*:refs/notes/*"});
         return clone;
       },
       true},
  };
  for (const state_case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string repo = dir / "wiki";
    ASSERT_NO_FATAL_FAILURE(import_ok(fixture("early.sql"), repo));
    const std::string read_from = c.make(dir, repo);
    both_readings both = read_both(read_from);
    ASSERT_FALSE(both.history.revisions.empty());
    EXPECT_EQ(both.kept_rc, c.kept_trusted ? 1 : 0);
    if (both.kept_rc == 1) {
      expect_same_holdings(both.kept, both.history);
    } else {
      EXPECT_TRUE(both.kept.revisions.empty() && both.kept.pages.empty() && both.kept.files.empty())
          << "holdings read from a file that was not trusted";
    }
    // The next update, whichever way it read, keeps holdings that describe
    // what it made.
    ASSERT_NO_FATAL_FAILURE(import_ok(fixture("later.sql"), read_from));
    both = read_both(read_from);
    EXPECT_EQ(both.kept_rc, 1);
    expect_same_holdings(both.kept, both.history);
  }
}
