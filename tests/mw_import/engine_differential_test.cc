// The two engines record the same history: for each dump of a table, an
// import by the command engine and one by the fast engine, into two roots
// under one fixed environment, must give the same head commit, the same
// index entries, the same work tree and the same progress calls.
#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "mw_import/import.h"
#include "platform/platform.h"
#include "support/git_stripspace.h"
#include "support/import_call.h"
#include "support/upload_rows.h"

namespace {

using export_testing::progress_calls;
using export_testing::ProgressCall;
using export_testing::record_progress;
using export_testing::ScopedEnv;
using testing_support::git_out;
using testing_support::TempDir;

// Fills a store the way the reader would.
struct filler {
  // Not owned: in import_with, the stage's unique_store keeps it alive while the filler is in use.
  mw_store_t *store;
  void page(uint32_t id, int32_t ns, const std::string &title) {
    ASSERT_EQ(mw_store_add_page(store, id, ns, title.c_str()), 0);
  }
  // The text is filed under the revision's own id.
  void revision(uint32_t rev_id, uint32_t page_id, const char *timestamp, const std::string &user,
                const std::string &comment, const std::string &text) {
    ASSERT_EQ(mw_store_add_revision(store, rev_id, page_id, rev_id, timestamp, user.c_str(),
                                    comment.c_str()),
              0);
    ASSERT_EQ(mw_store_add_text(store, rev_id, text.data(), text.size()), 0);
  }
};

// One import: a dump read from a file, or a store filled by hand.
struct stage {
  // Path of a dump file. When it is empty, fill builds the store by hand instead.
  std::string dump;
  std::function<void(filler &)> fill;
  // Passed on as planning.hide_deleted, whichever kind of stage this is.
  bool hide_deleted = false;
  // The settings of a migration (namespaces, authors, extension); null
  // for none.
  std::function<void(mw_export_settings &)> migration = nullptr;
};

struct differential_case {
  std::string name;
  std::vector<stage> stages;  // imported one after the other into one root
};

// What one engine leaves behind; each field is compared with the other engine's.
struct outcome {
  // Output of rev-parse HEAD and of ls-files -s: the head id, then each index entry with its mode,
  // blob id and stage.
  std::string head;
  std::string index;
  std::map<std::string, std::string> files;  // the work tree, .git aside
  // One list of progress calls per stage, in stage order.
  std::vector<std::vector<ProgressCall>> progress;
};

// Maps each path under root, relative to it, to the file's bytes, or to "<dir>" for a directory,
// so empty directories count too.
std::map<std::string, std::string> work_tree(const std::string &root) {
  std::map<std::string, std::string> files;
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    if (rel == ".git") {
      // Stops the iterator from descending into .git, so repository internals never enter the
      // comparison.
      it.disable_recursion_pending();
      continue;
    }
    files[rel] = it->is_regular_file() ? testing_support::read_file(it->path().string()) : "<dir>";
  }
  return files;
}

// The messages of every commit on the branch, as recorded.
std::vector<std::string> recorded_messages(const std::string &root) {
  std::vector<std::string> messages;
  const std::string ids = git_out(root, {"rev-list", "HEAD"});
  // rev-list prints one 40-character id and a newline per commit, hence the step of 41. The bound
  // stops the loop before any partial line.
  for (size_t at = 0; at + 40 <= ids.size(); at += 41) {
    const std::string object = git_out(root, {"cat-file", "commit", ids.substr(at, 40)});
    // A commit object's headers end at its first blank line; everything after it is the message
    // exactly as stored.
    messages.push_back(object.substr(object.find("\n\n") + 2));
  }
  return messages;
}

// Runs every stage of a case, in order, into root with one engine. It then reads back the head,
// the index and the work tree, and runs a strict fsck over the result.
outcome import_with(const differential_case &c, mw_engine engine, const std::string &root) {
  outcome out;
  for (const stage &s : c.stages) {
    // record_progress appends to the shared progress_calls() list, so the list is cleared before
    // each stage and copied after it.
    progress_calls().clear();
    char err[2048] = "";
    int rc;
    // A stage with a dump path goes through the whole import. One without builds a store by hand
    // and exports it directly, so both entry points are compared.
    if (!s.dump.empty()) {
      mw_import_options options;
      options.writing.engine = engine;
      options.writing.planning.hide_deleted = s.hide_deleted;
      // The migration runs after engine and hide_deleted are set, on the same settings object, so
      // anything it changes wins.
      if (s.migration) s.migration(options.writing);
      rc = import_with_message(s.dump.c_str(), root.c_str(), record_progress, err, sizeof err,
                               &options);
    } else {
      // The store lives under the root's .tessel_tmp and is owned by unique_store for this stage
      // only.
      unique_store store(mw_store_create((root + "/.tessel_tmp").c_str()));
      filler f{store.get()};
      s.fill(f);
      mw_export_settings settings;
      settings.engine = engine;
      settings.planning.hide_deleted = s.hide_deleted;
      if (s.migration) s.migration(settings);
      rc = mw_git_export(store.get(), root.c_str(), record_progress, err, sizeof err, settings);
    }
    // A failed stage does not end the case: its progress is still recorded and later stages still
    // run.
    EXPECT_EQ(rc, 0) << err;
    out.progress.push_back(progress_calls());
  }
  out.head = git_out(root, {"rev-parse", "HEAD"});
  out.index = git_out(root, {"ls-files", "-s"});
  out.files = work_tree(root);
  git_out(root, {"fsck", "--strict", "--no-progress"});
  return out;
}

// Texts that evolve by small edits, pages interleaved in time.
void many_revisions_per_page(filler &f) {
  for (uint32_t p = 1; p <= 3; ++p) f.page(p, 0, "Page " + std::to_string(p));
  std::string text[4];
  uint32_t id = 1;
  for (int round = 0; round < 30; ++round)
    for (uint32_t p = 1; p <= 3; ++p, ++id) {
      text[p] += "Line " + std::to_string(round) + " of page " + std::to_string(p) + ".\n";
      char ts[16];
      // The day is 1+round%28 and the hour is the page. For example, round 29 of page 2 gives
      // 20240102020000, the same second as round 1 of page 2, so later rounds repeat earlier
      // timestamps.
      snprintf(ts, sizeof ts, "202401%02d%02d0000", 1 + round % 28, p);
      f.revision(id, p, ts, "User " + std::to_string(id % 4), "edit " + std::to_string(id),
                 text[p]);
    }
}

// Every revision has one timestamp, and ids are added out of order, so the engines must agree on
// an order that time alone cannot give.
void equal_timestamps(filler &f) {
  f.page(1, 0, "A");
  f.page(2, 0, "B");
  // 9, 3, 7, 1 and 5 are all odd, so all of them go to page 1 in that order. Page 2 gets only
  // revision 4, by another user and with an empty comment.
  for (uint32_t id : {9u, 3u, 7u, 1u, 5u})
    f.revision(id, id % 2 == 0 ? 2 : 1, "20240101000000", "Ann", "r" + std::to_string(id),
               "text " + std::to_string(id));
  f.revision(4, 2, "20240101000000", "Bob", "", "four");
}

void comments(filler &f) {
  // Comments of whitespace only, with CRLF, with leading hash marks, or with a NUL. The explicit
  // length 9 keeps the bytes after the NUL.
  const std::string comments[] = {
      "",
      "   ",
      "\t",
      "trailing spaces   ",
      "\n\nleading blank lines",
      "multi\nline\n\n\n\nwith  \ngaps\n\n",
      "crlf\r\nline\r\n",
      "\v",
      "# not a comment line\n#nor this",
      " leading space",
      std::string("nul\0after", 9),
      "ü tail \t",
  };
  uint32_t id = 1;
  f.page(1, 0, "Commented");
  for (const std::string &c : comments) {
    f.revision(id, 1, "20240101000000", "Ann", c, "v" + std::to_string(id));
    ++id;
  }
}

void user_names(filler &f) {
  // Names with angle brackets, a newline, only punctuation, nothing at all, outer spaces, or an
  // address form, each used for one revision at the same second.
  const std::string users[] = {
      " .Ann. ", "<Bob>",    "Carol\nDan",      ".",        "", "Zoë", ",;:", ".dot",
      "a<b>c",   "'quoted'", "  spaced name  ", "127.0.0.1"};
  uint32_t id = 1;
  f.page(1, 0, "Users");
  for (const std::string &u : users) {
    f.revision(id, 1, "20240101000000", u, "by " + std::to_string(id), "v" + std::to_string(id));
    ++id;
  }
}

// git commit takes bytes that are not UTF-8 as Latin-1 and re-encodes them;
// fast-import records what it is given.
void not_utf8(filler &f) {
  // Latin-1 bytes, a cut sequence, a surrogate, a noncharacter, an overlong form and a code point
  // past the Unicode range. Each is used as both the user and the comment.
  const std::string texts[] = {"Jos\xe9",
                               "caf\xe9 cut \xc3",
                               "\xed\xa0\x80 surrogate",
                               "\xef\xbf\xbe nonchar",
                               "\xc0\xaf overlong",
                               "\xf4\x90\x80\x80 past",
                               "ok \xe2\x9c\x93"};
  f.page(1, 0, "Caf\xe9");
  // Page 2 gets no revision; only its title carries a byte that is not UTF-8.
  f.page(2, 0, "Untouched \xff");
  uint32_t id = 1;
  for (const std::string &t : texts) {
    f.revision(id, 1, "20240101000000", t, t, "v" + std::to_string(id));
    ++id;
  }
}

// Stamps that are empty, too short, too long, with an impossible month or day, before 1970, far
// ahead, or ending in a non-digit. The comment repeats each stamp, so every commit shows which one
// it was given.
void bad_timestamps(filler &f) {
  const char *stamps[] = {"",
                          "2024",
                          "99999999999999",
                          "20241301000000",
                          "20240230120000",
                          "19691231235959",
                          "21000101000000",
                          "2024010112345x",
                          "20991231235959",
                          "20240229235959000"};
  uint32_t id = 1;
  f.page(1, 0, "Dates");
  for (const char *ts : stamps) {
    f.revision(id, 1, ts, "Ann", std::string("ts ") + ts, "v" + std::to_string(id));
    ++id;
  }
}

// Upload versions among revisions: one of the same second as an edit,
// hidden fields, a deleted file's, a name that would take a page's file,
// and bytes from a whole file and from a stretch of a larger one.
std::shared_ptr<const std::vector<upload_bytes>> upload_files() {
  // Static, so the directory and the list are made once and shared by both upload cases; the
  // directory lasts until the program exits.
  static const testing_support::TempDir dir;
  static const std::shared_ptr<const std::vector<upload_bytes>> files = [] {
    const std::string logo(3000, '\x89');
    testing_support::write_file(dir / "logo", logo);
    testing_support::write_file(dir / "spool", "xxtext\r\nfile\nyy");
    testing_support::write_file(dir / "empty", "");
    // Path, offset, length: the whole logo; 11 spool bytes from offset 2, which are
    // "text\r\nfile\n"; an empty file; the first ten logo bytes; an entry with no path; and the
    // spool's first four bytes, "xxte".
    return std::make_shared<const std::vector<upload_bytes>>(std::vector<upload_bytes>{
        {dir / "logo", 0, logo.size()},
        {dir / "spool", 2, 11},
        {dir / "empty", 0, 0},
        {dir / "logo", 0, 10},
        {"", 0, 0},
        {dir / "spool", 0, 4},
    });
  }();
  return files;
}

void uploads(filler &f) {
  f.page(1, 6, "Logo.png");
  f.page(2, 6, "A");
  f.revision(1, 1, "20240101000010", "Ann", "describe", "A logo.");
  f.revision(2, 2, "20240101000030", "Bob", "", "Page A.");
  const auto add = [&](const char *name, const char *ts, const char *user, const char *comment,
                       upload_kind kind, uint8_t deleted) {
    ASSERT_EQ(mw_store_add_upload(f.store, upload_row(name, ts, user, comment, kind, deleted)), 0);
  };
  // The same second, 00:00:10, as revision 1 of the page Logo.png.
  add("Logo.png", "20240101000010", "Ann", "", upload_kind::current, 0);
  // A name equal to page A's file under the default extension, by a non-ASCII user, with a comment
  // that has outer spaces and blank lines.
  add("A.wiki", "20240101000020", "Zo\xc3\xab", "  text\n\n\nfile  ", upload_kind::current, 0);
  add("Empty.txt", "20240101000040", "Carol", "hidden", upload_kind::current,
      kDeletedComment | kDeletedUser);
  add("Gone.png", "20240101000005", "Dan", "gone", upload_kind::deleted, 0);
  add("Not_at_hand.png", "20240101000001", "Dan", "", upload_kind::current, 0);
  // An older Logo.png version, earlier than the current one, with its text bit set.
  add("Logo.png", "20240101000001", "Ann", "first", upload_kind::old, kDeletedText);
}

// Two pages without revisions, an id added twice, and a revision naming page 99, which does not
// exist: the engines must agree on what each of these becomes.
void untouched_pages(filler &f) {
  f.page(1, 0, "Edited");
  f.page(2, 0, "Quiet");
  f.page(3, 4, "Quiet too");
  f.page(2, 0, "Same id again");  // a second page under a used id
  f.revision(1, 1, "20240105000000", "Ann", "edit", "text");
  f.revision(2, 99, "20240106000000", "Ann", "", "orphan");  // no such page
}

// Titles that could be misread as paths or options: dot names, a leading dash, glob characters, a
// tab, a newline, doubled slashes and subpages, in namespaces that include 100 and -1.
void titles(filler &f) {
  const std::pair<int32_t, std::string> pages[] = {
      {0, "Plain"},
      {1, "Plain"},
      {1, "Foo/Archive 1"},
      {2, "Ann/Sub/Deeper"},
      {0, "Line\nBreak"},
      {0, "\"Quoted\" start"},
      {0, "back\\slash"},
      {0, ".git"},
      {0, ".."},
      {0, "-n"},
      {0, "[ab]*?"},
      {0, "Ünïcödé ✓"},
      {0, "Talk/Not a talk page"},
      {100, "Portal"},
      {-1, "Special"},
      {0, "tab\there"},
      {0, "Ends.wiki"},
      {0, "a//b/./c"},
  };
  uint32_t id = 1;
  for (const auto &[ns, title] : pages) {
    f.page(id, ns, title);
    // Only ids not divisible by 3 get a revision, so pages 3, 6, 9, 12, 15 and 18 have none.
    if (id % 3 != 0)
      f.revision(id, id, "20240101000000", "Ann", "", "text of " + std::to_string(id));
    ++id;
  }
}

// Revision deletion's bits on a page's first, middle and last revisions.
void hidden_fields(filler &f) {
  f.page(1, 0, "Hidden");
  f.page(2, 0, "Other");
  const uint8_t bits[] = {kDeletedText, 0, kDeletedText | kDeletedComment,
                          kDeletedUser, 0, kDeletedText | kDeletedComment | kDeletedUser | 8};
  uint32_t id = 1;
  // Page 1's six revisions take these bits in order. Each is followed, at the same second, by a
  // page 2 revision with id+100, so the two pages interleave.
  for (uint8_t b : bits) {
    f.revision(id, 1, "20240101000000", "User" + std::to_string(id), "c" + std::to_string(id),
               "text " + std::to_string(id));
    // The bits are set on the stored row after it is added, because filler::revision takes no
    // deletion bits.
    f.store->revisions.back().deleted = b;
    f.revision(id + 100, 2, "20240101000000", "Other", "o", "other " + std::to_string(id));
    ++id;
  }
}

void no_revisions(filler &f) {
  // A completion time with single-digit hour, minute and second, unlike the zero-padded one in the
  // next case, written into the store's dump_timestamp field.
  copy_cut(f.store->dump_timestamp, sizeof f.store->dump_timestamp, "2023-06-07 8:9:10");
  f.page(1, 0, "Alone");
  f.page(2, 1, "Alone");
}

void completed_dump_without_revisions(filler &f) {
  copy_cut(f.store->dump_timestamp, sizeof f.store->dump_timestamp, "2023-06-07 08:09:10");
  f.page(1, 0, "Alone");
}

// Each case is named for SCOPED_TRACE. A case with several stages also exercises an engine on a
// repository it has already written.
std::vector<differential_case> cases() {
  std::vector<differential_case> all = {
      {"bundled sample", {{std::string(TESSEL_SOURCE_DIR) + "/samples/smallwiki.sql", {}}}},
      {"many revisions per page", {{"", many_revisions_per_page}}},
      {"equal timestamps", {{"", equal_timestamps}}},
      {"comments", {{"", comments}}},
      {"user names", {{"", user_names}}},
      {"bad timestamps", {{"", bad_timestamps}}},
      {"bytes that are not UTF-8", {{"", not_utf8}}},
      {"untouched pages", {{"", untouched_pages}}},
      {"hidden fields, imported", {{"", hidden_fields}}},
      {"hidden fields, left out", {{"", hidden_fields, true}}},
      {"colliding titles", {{std::string(TESSEL_TEST_FIXTURES) + "/losses.sql", {}, true}}},
      {"namespaces, subpages and tricky titles", {{"", titles}}},
      {"chosen namespaces, mapped authors, another extension",
       {{std::string(TESSEL_SOURCE_DIR) + "/samples/smallwiki.sql",
         {},
         false,
         [](mw_export_settings &s) {
           // Only namespaces 0 and 12 are exported, Admin gets a name and address, and page files
           // take .mediawiki.
           s.planning.namespaces = {0, 12};
           s.planning.authors["Admin"] = {"Site Admin", "admin@example.org"};
           s.planning.extension = ".mediawiki";
         }},
        {"", titles, false,
         [](mw_export_settings &s) {
           // The second stage imports other namespaces into the repository the first stage made.
           s.planning.namespaces = {1, 2, 100};
         }}}},
      {"no revisions, odd completion time", {{"", no_revisions}}},
      {"no revisions, completion time", {{"", completed_dump_without_revisions}}},
      {"uploads, hidden left out",
       {{"", uploads, true,
         [](mw_export_settings &s) { s.planning.upload_files = upload_files(); }}}},
      {"uploads, hidden imported",
       {{"", uploads, false,
         [](mw_export_settings &s) { s.planning.upload_files = upload_files(); }}}},
      {"second import into the same root",
       {{"", many_revisions_per_page}, {"", equal_timestamps}, {"", untouched_pages}}},
  };
  // The .sql files of the real-world directory, when it exists, are sorted so that case numbers
  // and root names stay the same from run to run.
  const std::string real = testing_support::real_world_dir();
  if (!real.empty()) {
    std::vector<std::string> dumps;
    for (const auto &e : std::filesystem::directory_iterator(real))
      if (e.path().extension() == ".sql") dumps.push_back(e.path().string());
    std::sort(dumps.begin(), dumps.end());
    for (const std::string &d : dumps) all.push_back({"real-world " + d, {{d, {}}}});
  }
  return all;
}

class EngineDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    // Identity variables are cleared so neither engine can pick up the runner's own name or
    // address; TearDown clears them again for the tests that follow.
    for (const char *v : export_testing::kIdentityVariables) unsetenv(v);
    std::filesystem::create_directories(tmp_ / "home");
  }
  void TearDown() override {
    for (const char *v : export_testing::kIdentityVariables) unsetenv(v);
  }
  TempDir tmp_;
  // The fixed environment both engines run in.
  ScopedEnv home_{"HOME", tmp_ / "home"};
  // One zone, the same for both engines and away from UTC.
  ScopedEnv tz_{"TZ", "Pacific/Chatham"};
  ScopedEnv no_system_{"GIT_CONFIG_NOSYSTEM", "1"};
};

TEST_F(EngineDifferential, BothEnginesRecordTheSameHistory) {
  if (testing_support::real_world_dir().empty())
    std::cout << "[ NOTE     ] real-world dumps not found at " << TESSEL_REAL_WORLD_DIR
              << "; their cases are left out\n";
  int n = 0;
  for (const differential_case &c : cases()) {
    SCOPED_TRACE(c.name);
    // Each case gets two roots, caseN-commands and caseN-fast, so the engines never share a
    // repository.
    const std::string base = tmp_ / ("case" + std::to_string(n++));
    outcome by_commands = import_with(c, mw_engine::commands, base + "-commands");
    outcome fast = import_with(c, mw_engine::fast, base + "-fast");
    // A commit id hashes the tree, the message, the author, the committer, the dates and the
    // parents, so equal heads mean the whole recorded histories match.
    EXPECT_EQ(fast.head, by_commands.head);
    EXPECT_EQ(fast.index, by_commands.index);
    EXPECT_EQ(fast.files, by_commands.files);
    EXPECT_EQ(fast.progress, by_commands.progress);
    // Both record the plan's messages as they are; git itself would leave
    // each unchanged, or the plan's clean-up is not git's.
    for (const std::string &m : recorded_messages(base + "-fast")) EXPECT_EQ(git_stripspace(m), m);
  }
}

}  // namespace
