// Portable page names: every title of a table that Windows or macOS would
// refuse, mangle or merge, through both layouts and several extensions,
// read back to its title and checked against Windows' own rules and
// case-insensitive uniqueness (support/checkout_rules.h).
#include "mw_plan/portable_names.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mw_git/commit_writer.h"
#include "mw_plan/checkout_check.h"
#include "mw_plan/export_settings.h"
#include "mw_plan/history_plan.h"
#include "mw_store/store.h"
#include "support/checkout_rules.h"

namespace {

std::vector<std::string> unportable_titles() {
  return {
      // What MediaWiki allows in a title and Windows does not.
      "Ze:ta",
      "Ze_ta",
      "Ze ta",
      "say \"hi\"",
      "a*b",
      "Why?",
      "back\\slash",
      "pipe|d",
      "tab\there",
      "100%",
      "50%25",
      "a~b",
      "Tilde~5",
      "~",
      "Ends~",
      // Device names, in every case, alone, before an extension, as folders.
      "CON",
      "Con",
      "con",
      "cOn.txt",
      "PRN",
      "Aux",
      "aux.c",
      "Nul",
      "NUL.tar.gz",
      "COM1",
      "com9",
      "COM0",
      "Lpt1",
      "LPT9.log",
      "COM\xC2\xB9",
      "lpt\xC2\xB3",
      "CONIN$",
      "conout$.x",
      "COM1/Sub",
      "Nul/aux/con",
      "COM10",
      "CONSOLE",
      "LPT",
      // Trailing dots and blanks, of files and of folders; dot folders.
      "Foo.",
      "Foo..",
      "Foo./Bar",
      "Foo /Bar",
      "Foo. /x",
      "...",
      ".",
      "..",
      "./x",
      "../escape",
      ".git/config",
      ".GIT/hooks",
      "git~1/x",
      "GIT~1",
      ".tessel_tmp/x",
      ".hidden",
      // Folders that meet namespaces' or page files'.
      "Talk/Foo",
      "talk/Foo",
      "TALK/Bar",
      "Namespace_7/x",
      "namespace_-2/x",
      "A.wiki/B",
      "A.WIKI/B",
      "A.wiki",
      "A.mediawiki/B",
      // Empty parts.
      "",
      "A//B",
      "/leading",
      "trailing/",
      "//",
      // Case-only pairs, of files and of folders, in several scripts.
      "BioJava",
      "Biojava",
      "Case_test",
      "Case_Test",
      "\xCE\xA9mega",
      "\xCF\x89mega",
      "\xC7\x85z",
      "\xC7\x86z",
      "Dir/A",
      "DIR/B",
      "dir/a",
      "\xCE\xA3\xCE\x8A/x",
      "\xCF\x83\xCE\xAF/y",
      "Stra\xC3\x9F"
      "e",
      "STRASSE",
      // Long titles: 300 bytes, of letters, of escapes, of two-byte letters,
      // with an escape or a letter where a name is cut, and a cut that
      // leaves a device name, a dot folder or a trailing dot behind it.
      std::string(300, 'x'),
      std::string(300, ':'),
      std::string(300, '%'),
      [] {
        std::string s;
        for (int i = 0; i < 150; ++i) s += "\xC3\xA9";
        return s;
      }(),
      std::string(199, 'x') + ":" + std::string(100, 'y'),
      std::string(199, 'x') + "\xC3\xA9" + std::string(100, 'y'),
      std::string(200, 'x') + "CON.y",
      std::string(200, 'x') + "./y",
      std::string(199, 'x') + ". " + std::string(100, 'z'),
      "a/" + std::string(300, 'b'),
      std::string(300, 'c') + "/d",
      std::string(250, 'C') + "/e",
      std::string(250, 'c') + "/f",
      // Bytes that are no UTF-8.
      "bad\xFF"
      "byte",
      "cut\xC3",
  };
}

struct Layout {
  page_layout layout;
  std::string extension;
};

const Layout kLayouts[] = {
    {page_layout::flat, ".wiki"},
    {page_layout::sharded, ".wiki"},
    {page_layout::flat, ".mediawiki"},
    {page_layout::sharded, ".md"},
};

TEST(PortableNames, EveryTitleComesBackAndEveryNameIsValidOnWindows) {
  for (const Layout &l : kLayouts)
    for (int32_t ns : {0, 1, 3000, -1})
      for (const std::string &title : unportable_titles()) {
        const std::string path = portable_page_path(ns, title.c_str(), l.layout, l.extension);
        SCOPED_TRACE(path);
        int32_t read_ns = 99;
        std::string read;
        ASSERT_TRUE(title_of_portable_path(path, l.layout, l.extension, &read_ns, &read));
        EXPECT_EQ(read_ns, ns);
        EXPECT_EQ(read, title);
        EXPECT_EQ(testing_support::checkout_problems({path}), std::vector<std::string>{});
      }
}

TEST(PortableNames, MarksComeOffAndForeignPathsAreRefused) {
  const std::string marked = with_portable_mark(
      portable_page_path(0, "Case_Test", page_layout::flat, ".wiki"), 12, true, ".wiki");
  EXPECT_EQ(marked, "Case_Test~12.wiki");
  int32_t ns = 0;
  std::string title;
  ASSERT_TRUE(title_of_portable_path("Talk/Dir~7/A%3Ab~9%/c~3.wiki", page_layout::flat, ".wiki",
                                     &ns, &title));
  EXPECT_EQ(ns, 1);
  EXPECT_EQ(title, "Dir/A:bc");
  for (const char *foreign : {"Foo.txt", "A%3.wiki", "A%ZZ.wiki", "Talk/7/Foo.wiki"})
    EXPECT_FALSE(title_of_portable_path(foreign, page_layout::sharded, ".wiki", &ns, &title))
        << foreign;
}

class recording_writer final : public commit_writer {
 public:
  int begin(history_plan &) override { return 0; }
  int write(const planned_commit &c) override {
    paths[c.page_id] = c.path;
    return 0;
  }
  int finish() override { return 0; }
  std::map<uint32_t, std::string> paths;  // page id -> its file
};

// The whole table as the pages of one wiki, in two namespaces: the plan's
// paths pass the check all together, each reads back as its page, and of
// pages that meet in letter case the lowest id keeps its name.
TEST(PortableNames, APlanOfTheTableChecksOutEverywhere) {
  unique_store store(mw_store_create(""));
  std::map<uint32_t, std::pair<int32_t, std::string>> pages;
  uint32_t id = 1;
  for (int32_t ns : {0, 1})
    for (const std::string &title : unportable_titles()) {
      ASSERT_EQ(mw_store_add_page(store.get(), id, ns, title.c_str()), 0);
      // The store keeps titles to MediaWiki's 255 bytes.
      pages[id] = {ns, mw_store_get_page(store.get(), id)->title};
      ++id;
    }
  // A revision whose page the dump lacks has a file of its own.
  ASSERT_EQ(mw_store_add_revision(store.get(), 1, 99999, 1, "20240101000000", "Ann", "x"), 0);
  for (const Layout &l : kLayouts) {
    SCOPED_TRACE(l.extension + (l.layout == page_layout::flat ? " flat" : " sharded"));
    plan_settings settings;
    settings.layout = l.layout;
    settings.extension = l.extension;
    settings.names = name_rule::portable;
    history_plan plan(*store, settings);
    recording_writer files;
    mw_failure failure;
    ASSERT_EQ(write_history(plan, files, nullptr, &failure), 0);
    std::vector<std::string> all;
    for (const auto &[page_id, path] : files.paths) all.push_back(path);
    EXPECT_EQ(testing_support::checkout_problems(all), std::vector<std::string>{});
    EXPECT_EQ(all.size(), pages.size() + 1);
    for (const auto &[page_id, page] : pages) {
      const std::string &path = files.paths[page_id];
      int32_t ns = 0;
      std::string title;
      ASSERT_TRUE(title_of_portable_path(path, l.layout, l.extension, &ns, &title)) << path;
      EXPECT_EQ(std::make_pair(ns, title), page) << path;
    }
    // The lower id of each case-only pair keeps its name, the other has
    // its own; folders too.
    auto id_of = [&](int32_t ns, const std::string &title) {
      for (const auto &[page_id, page] : pages)
        if (page == std::make_pair(ns, title)) return page_id;
      return uint32_t{0};
    };
    auto path_of = [&](int32_t ns, const std::string &title) {
      return files.paths[id_of(ns, title)];
    };
    const std::string kept = portable_page_path(0, "BioJava", l.layout, l.extension);
    EXPECT_EQ(path_of(0, "BioJava"), kept);
    // Sharded, the two titles' shards differ: they do not meet.
    if (l.layout == page_layout::flat) {
      EXPECT_EQ(path_of(0, "Biojava"),
                "Biojava~" + std::to_string(id_of(0, "Biojava")) + l.extension);
      EXPECT_EQ(path_of(1, "Case_Test"),
                "Talk/Case_Test~" + std::to_string(id_of(1, "Case_Test")) + l.extension);
      // The folder of the first spelling keeps its name; another spelling's
      // is marked once, for all its pages.
      EXPECT_EQ(path_of(0, "DIR/B"),
                "DIR~" + std::to_string(id_of(0, "DIR/B")) + "/B" + l.extension);
      EXPECT_EQ(path_of(0, "dir/a"),
                "dir~" + std::to_string(id_of(0, "dir/a")) + "/a" + l.extension);
    }
    EXPECT_EQ(path_of(0, "Dir/A"), portable_page_path(0, "Dir/A", l.layout, l.extension));
    EXPECT_EQ(plan.case_collisions(), 0u);
  }
}

// Without portable names the same titles make paths that do not check
// out elsewhere; the report names them, at most the count it is given.
TEST(CheckoutCheck, NamesThePathsThatWouldNotCheckOut) {
  const std::pair<std::string, bool> cases[] = {
      {"Foo.wiki", false},
      {"Talk/Foo.wiki", false},
      {"CON.wiki", true},
      {"aux.txt.wiki", true},
      {"COM1/x.wiki", true},
      {"COM10.wiki", false},
      {"lpt\xC2\xB9.wiki", true},
      {"Foo./Bar.wiki", true},
      {"Foo /Bar.wiki", true},
      {"a:b.wiki", true},
      {"tab\t.wiki", true},
      {std::string(256, 'x') + "/y.wiki", true},
      {std::string(250, 'x') + ".wiki", false},
      {"bad\xFF.wiki", true},
  };
  for (const auto &[path, wrong] : cases) {
    const ::checkout_problems found = find_checkout_problems({path}, 10);
    EXPECT_EQ(found.paths, wrong ? 1u : 0u) << path;
    EXPECT_EQ(found.named.size(), wrong ? 1u : 0u) << path;
  }
  const ::checkout_problems clash = find_checkout_problems(
      {"Case_test.wiki", "Case_Test.wiki", "Dir/a.wiki", "DIR/b.wiki", "x.wiki"}, 10);
  EXPECT_EQ(clash.paths, 2u);
  ASSERT_EQ(clash.named.size(), 2u);
  EXPECT_EQ(clash.named[0], "Case_test.wiki (differs only in letter case from Case_Test.wiki)");
  EXPECT_EQ(clash.named[1], "Dir/a.wiki (differs only in letter case from DIR)");

  std::unordered_set<std::string> many;
  for (int i = 0; i < 25; ++i)
    many.insert("COM" + std::to_string(i % 10) + "/" + std::to_string(i));
  const ::checkout_problems capped = find_checkout_problems(many, 10);
  EXPECT_EQ(capped.paths, 25u);
  EXPECT_EQ(capped.named.size(), 10u);
}

// A plain plan reports what a portable one of the same pages avoids.
TEST(CheckoutCheck, TheReportWarnsOfPlainNamesOnly) {
  unique_store store(mw_store_create(""));
  ASSERT_EQ(mw_store_add_page(store.get(), 1, 0, "Con"), 0);
  ASSERT_EQ(mw_store_add_page(store.get(), 2, 0, "Case_test"), 0);
  ASSERT_EQ(mw_store_add_page(store.get(), 3, 0, "Case_Test"), 0);
  ASSERT_EQ(mw_store_add_page(store.get(), 4, 0, "Fine"), 0);
  plan_settings settings;
  mw_export_report plain;
  report_plan(history_plan(*store, settings), &plain);
  EXPECT_EQ(plain.checkout.paths, 2u);
  EXPECT_EQ(
      plain.checkout.named,
      (std::vector<std::string>{"Case_test.wiki (differs only in letter case from Case_Test.wiki)",
                                "Con.wiki (a device name on Windows)"}));
  settings.names = name_rule::portable;
  mw_export_report portable;
  report_plan(history_plan(*store, settings), &portable);
  EXPECT_EQ(portable.checkout.paths, 0u);
  EXPECT_EQ(portable.renamed.size(), 1u);
}

}  // namespace
