// A history published in parts (Wikimedia splits large ones by page id):
// the parts, given in any order, import as the whole export would, to the
// same commits; parts of two wikis, or parts that overlap, are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mw_reader/read_parts.h"
#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::TempDir;

// Builds the opening of an export: the root element and a siteinfo block. Only the database name
// varies between callers, so two exports differ in siteinfo by dbname alone. The closing root tag
// is left for export_of.
std::string siteinfo(const std::string &dbname) {
  return "<mediawiki xmlns=\"http://www.mediawiki.org/xml/export-0.11/\" version=\"0.11\">\n"
         "  <siteinfo>\n    <sitename>Parts</sitename>\n    <dbname>" +
         dbname +
         "</dbname>\n    <base>https://parts.example/wiki/Main</base>\n"
         "    <generator>MediaWiki 1.41.1</generator>\n  </siteinfo>\n";
}

// Page id's revisions, their times interleaved with other pages' so that
// the history mixes the parts. Page 5 and page 9 have no revision: their
// "Initialize" commits come in the order of the pages.
std::string page_xml(int id) {
  std::string xml = "  <page>\n    <title>Page " + std::to_string(id) +
                    "</title>\n    <ns>0</ns>\n    <id>" + std::to_string(id) + "</id>\n";
  // Pages 5 and 9 get no revision elements at all.
  if (id != 5 && id != 9)
    for (int r = 0; r < 3; ++r) {
      // Revision ids are id*10+r, so page 3 has revisions 30, 31 and 32, and no two of pages 1 to
      // 9 share an id.
      const int rev = id * 10 + r;
      // The day stays within 1..27. Page 2 gets days 15, 20 and 25, and page 4 gets days 2, 7 and
      // 12, so revisions of pages in different parts interleave in time.
      const int day = 1 + (id * 7 + r * 5) % 27;
      // Days below 10 get a leading zero to keep the timestamp's format. The contributor cycles
      // over three users by id % 3, with a user id one higher, so the same users appear in every
      // part.
      xml += "    <revision>\n      <id>" + std::to_string(rev) +
             "</id>\n      <timestamp>2020-03-" + (day < 10 ? "0" : "") + std::to_string(day) +
             "T10:00:00Z</timestamp>\n      <contributor><username>User" + std::to_string(id % 3) +
             "</username><id>" + std::to_string(id % 3 + 1) +
             "</id></contributor>\n      <comment>edit " + std::to_string(rev) +
             "</comment>\n      <text xml:space=\"preserve\">text of " + std::to_string(rev) +
             "</text>\n    </revision>\n";
    }
  return xml + "  </page>\n";
}

// Pages are appended in the order given. The database name defaults to "partswiki" unless a caller
// asks for another wiki.
std::string export_of(const std::vector<int> &pages, const std::string &dbname = "partswiki") {
  std::string xml = siteinfo(dbname);
  for (int id : pages) xml += page_xml(id);
  return xml + "</mediawiki>\n";
}

// Paths of the whole export and of its three parts, as write_split creates them.
struct split_history {
  std::string whole;
  // Wikimedia's naming: history1, history2, ... history10 (which a plain
  // sort of names puts before history2).
  std::string first, second, third;
};

split_history write_split(const TempDir &dir) {
  // The parts hold pages 1-3, 4-6 and 7-9, matching the p ranges in their names.
  split_history h{dir / "whole.xml", dir / "wiki-history1.xml-p1p3", dir / "wiki-history2.xml-p4p6",
                  dir / "wiki-history10.xml-p7p9"};
  testing_support::write_file(h.whole, export_of({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  testing_support::write_file(h.first, export_of({1, 2, 3}));
  testing_support::write_file(h.second, export_of({4, 5, 6}));
  testing_support::write_file(h.third, export_of({7, 8, 9}));
  return h;
}

// Returns the branch head and the notes ref together, so one equality check covers both the
// commits and the notes.
std::string head_of(const std::string &repo) {
  return testing_support::git_out(repo, {"rev-parse", "HEAD", "refs/notes/tessel"});
}

TEST(DumpParts, PartsInAnyOrderImportAsTheWholeExportToTheSameCommits) {
  TempDir dir;
  const split_history h = write_split(dir);
  const auto whole = run_tool({"import", h.whole, dir / "whole"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  // The parts are given third, first, second, so they must be put in order before reading.
  const auto parts = run_tool({"import", h.third, h.first, h.second, dir / "parts"});
  ASSERT_EQ(parts.exit_code, 0) << parts.err;
  EXPECT_EQ(head_of(dir / "parts"), head_of(dir / "whole"));
  // Seven pages with three revisions each give 21 revision commits. Pages 5 and 9 add one
  // "Initialize" commit each.
  EXPECT_EQ(commit_count(dir / "parts"), 3 * 7 + 2);
  // The message names the first part in reading order, not the first one given on the command
  // line.
  EXPECT_TRUE(contains(parts.out, "Imported " + h.first + " and 2 more parts into "));
  // Another order, through the dry run, verify and the authors listing.
  const auto dry = run_tool({"import", "--dry-run", h.second, h.third, h.first, dir / "dry"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_TRUE(contains(dry.out, "revisions:   21")) << dry.out;
  const auto verify = run_tool({"verify", h.second, h.first, h.third, dir / "whole"});
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;
  const auto authors_parts = run_tool({"authors", h.third, h.second, h.first});
  const auto authors_whole = run_tool({"authors", h.whole});
  EXPECT_EQ(authors_parts.exit_code, 0) << authors_parts.err;
  // The authors listing read from the parts must match the one read from the whole export byte for
  // byte.
  EXPECT_EQ(authors_parts.out, authors_whole.out);
}

TEST(DumpParts, InspectionCountsThePartsAsOneDump) {
  TempDir dir;
  const split_history h = write_split(dir);
  const auto whole = run_tool({"inspect", h.whole});
  const auto parts = run_tool({"inspect", h.second, h.third, h.first});
  ASSERT_EQ(parts.exit_code, 0) << parts.err;
  for (const char *member : {"\"total_pages\": 9", "\"total_revisions\": 21"}) {
    EXPECT_TRUE(contains(whole.out, member));
    EXPECT_TRUE(contains(parts.out, member));
  }
  // For parts, file_size is the sum of the three files' sizes. The trailing comma in the check
  // keeps a longer number from matching by its prefix.
  const size_t sizes = testing_support::read_file(h.first).size() +
                       testing_support::read_file(h.second).size() +
                       testing_support::read_file(h.third).size();
  EXPECT_TRUE(contains(parts.out, "\"file_size\": " + std::to_string(sizes) + ","));
}

TEST(DumpParts, PartsThatAreNotOfOneDumpAreRefusedNamingTheOddOne) {
  TempDir dir;
  const split_history h = write_split(dir);
  // Named to be read after the first part, which the message holds to.
  const std::string other = dir / "wiki-history2.xml-of-another-wiki";
  // This file differs from the second part only in its database name.
  testing_support::write_file(other, export_of({4, 5, 6}, "otherwiki"));
  const std::string overlapping = dir / "overlap.xml";
  // Pages 3 and 4 are also in the first and second parts.
  testing_support::write_file(overlapping, export_of({3, 4}));
  struct {
    const char *name;
    std::vector<std::string> args;
    // Refused contents exit with 1. Standard input among the parts is a usage error and exits with
    // 2.
    int exit_code;
    std::string said;
  } cases[] = {
      {"another wiki's part",
       {"import", h.first, other, dir / "w1"},
       1,
       other + " is not a part of the same wiki's dump as " + h.first +
           " (database 'otherwiki', base https://parts.example/wiki/Main against database "
           "'partswiki'"},
      {"another wiki's part, inspected", {"inspect", other, h.first}, 1, other + " is not a part"},
      {"a page in two parts",
       {"import", h.first, overlapping, dir / "w2"},
       1,
       "page 3 is in both " + overlapping + " and " + h.first},
      {"a part given twice",
       {"import", h.first, h.second, h.first, dir / "w3"},
       1,
       h.first + " and " + h.first + " are the same file"},
      {"standard input among the parts",
       {"import", h.first, "-", dir / "w4"},
       2,
       "standard input cannot be one of a dump's parts"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run_tool(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_TRUE(contains(r.err, c.said));
    // After every case, neither w1 nor w2 may hold a repository: a refusal comes before anything
    // is created.
    EXPECT_FALSE(testing_support::path_exists((dir / "w1") + "/.git"));
    EXPECT_FALSE(testing_support::path_exists((dir / "w2") + "/.git"));
  }
}

TEST(DumpParts, PartsAreReadInTheOrderOfTheirNamesWithNumbersAsNumbers) {
  // The expected order puts history02b, whose number is 2, after history2 and before history10.
  // history10 comes last even though a plain string sort would put it first.
  const std::vector<std::string> given = {"d/x-history10.xml-p90p99", "d/x-history2.xml-p10p89",
                                          "d/x-history1.xml-p1p9", "d/x-history02b.xml"};
  const std::vector<std::string> expected = {"d/x-history1.xml-p1p9", "d/x-history2.xml-p10p89",
                                             "d/x-history02b.xml", "d/x-history10.xml-p90p99"};
  EXPECT_EQ(parts_in_reading_order(given), expected);
  // The name given to a set of parts is the first part in reading order plus a count of the
  // others.
  EXPECT_EQ(parts_name(given), "d/x-history1.xml-p1p9 and 3 more parts");
}

}  // namespace
