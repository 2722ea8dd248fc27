// The record an import leaves with the notes, and how a later import's
// options are told apart from it.
#include <string>

#include <gtest/gtest.h>

#include "mw_plan/history_plan.h"
#include "mw_plan/import_record.h"
#include "mw_plan/recorded_authors.h"

namespace {

plan_settings defaults() {
  plan_settings s;
  s.hide_deleted = true;
  return s;
}

TEST(ImportRecord, SameWikiAndOptionsAgree) {
  plan_settings s = defaults();
  s.namespaces = {4, 0};
  s.authors["Ann"] = {"Ann Example", "ann@example.org"};
  EXPECT_EQ(record_difference(import_record_of("wikidb", s), import_record_of("wikidb", s)), "");
}

TEST(ImportRecord, EachShapingOptionIsNamedWhenItDiffers) {
  struct change {
    const char *what;
    void (*apply)(plan_settings &);
    const char *named;
  };
  const change changes[] = {
      {"layout", [](plan_settings &s) { s.layout = page_layout::sharded; },
       "imported with --layout=flat, and this import asks for --layout=sharded"},
      {"extension", [](plan_settings &s) { s.extension = ".mediawiki"; },
       "--extension=.wiki, and this import asks for --extension=.mediawiki"},
      {"namespaces",
       [](plan_settings &s) {
         s.namespaces = {0, 12};
       },
       "every namespace, and this import asks for --namespaces=0,12"},
      {"hidden fields", [](plan_settings &s) { s.hide_deleted = false; },
       "hidden fields left out, and this import asks for --include-hidden"},
      {"authors",
       [](plan_settings &s) {
         s.authors["Bob"] = {"Bob", "bob@example.org"};
       },
       "no authors file, and this import asks for an authors file of 1 users"},
      {"names", [](plan_settings &s) { s.names = name_rule::portable; },
       "imported with --names=plain, and this import asks for --names=portable"},
      {"lfs", [](plan_settings &s) { s.lfs = true; },
       "imported with no --lfs, and this import asks for --lfs --lfs-threshold=102400"},
  };
  const std::string before = import_record_of("wikidb", defaults());
  for (const change &c : changes) {
    SCOPED_TRACE(c.what);
    plan_settings s = defaults();
    c.apply(s);
    const std::string difference = record_difference(before, import_record_of("wikidb", s));
    EXPECT_NE(difference.find(c.named), std::string::npos) << difference;
    EXPECT_FALSE(is_other_wiki(before, import_record_of("wikidb", s)));
  }
}

// A record written before there was a choice of names is of plain names,
// and plain names write no line: the records, and the notes commits that
// hold them, of every repository made so far stay as they were.
TEST(ImportRecord, NamesAreRecordedOnlyWhenPortable) {
  plan_settings s = defaults();
  const std::string plain = import_record_of("wikidb", s);
  EXPECT_EQ(plain.find("\nnames:"), std::string::npos) << plain;
  EXPECT_EQ(recorded_name_rule(plain), name_rule::plain);
  s.names = name_rule::portable;
  const std::string portable = import_record_of("wikidb", s);
  EXPECT_NE(portable.find("\nnames: portable\n"), std::string::npos) << portable;
  EXPECT_EQ(recorded_name_rule(portable), name_rule::portable);
  EXPECT_NE(record_difference(portable, plain)
                .find("imported with --names=portable, and this import asks for --names=plain"),
            std::string::npos);
}

// Without --lfs no line is written, so that the records of repositories
// made before the option stay as they were; with it, the threshold too,
// read back by an update that does not choose.
TEST(ImportRecord, LfsIsRecordedOnlyWhenChosenWithItsThreshold) {
  plan_settings s = defaults();
  s.lfs_threshold = 0;
  const std::string without = import_record_of("wikidb", s);
  EXPECT_EQ(without.find("lfs"), std::string::npos) << without;
  s.lfs = true;
  const std::string all = import_record_of("wikidb", s);
  EXPECT_NE(all.find("\nlfs: 0\n"), std::string::npos) << all;
  s.lfs_threshold = 5000;
  const std::string large = import_record_of("wikidb", s);
  EXPECT_NE(record_difference(large, all)
                .find("imported with --lfs --lfs-threshold=5000, and this import asks for --lfs "
                      "--lfs-threshold=0"),
            std::string::npos)
      << record_difference(large, all);
  EXPECT_NE(record_difference(all, without).find("this import asks for no --lfs"),
            std::string::npos);

  const struct {
    const char *record;
    bool lfs;
    uint64_t threshold;
  } read_back[] = {
      {"lfs: 5000\n", true, 5000}, {"lfs: 0\n", true, 0},      {"layout: flat\n", false, 77},
      {"lfs: -3\n", false, 77},    {"lfs: 12kB\n", false, 77}, {"lfs: \n", false, 77},
  };
  for (const auto &c : read_back) {
    SCOPED_TRACE(c.record);
    plan_settings read = defaults();
    read.lfs = true;
    read.lfs_threshold = 77;
    take_recorded_settings(c.record, {}, &read);
    EXPECT_EQ(read.lfs, c.lfs);
    EXPECT_EQ(read.lfs_threshold, c.threshold);
  }
}

TEST(ImportRecord, AnotherMappingOfTheSameUsersDiffers) {
  plan_settings a = defaults(), b = defaults();
  a.authors["Ann"] = {"Ann Example", "ann@example.org"};
  b.authors["Ann"] = {"Ann Example", "ann@example.com"};
  EXPECT_NE(record_difference(import_record_of("w", a), import_record_of("w", b)), "");
}

// The mapping kept beside the record is read back exactly, and only in the
// form an import writes; the record's digest is the one older builds wrote
// for the same mapping, so their records still agree.
TEST(ImportRecord, AKeptMappingReadsBackOnlyAsWritten) {
  using namespace std::string_literals;
  plan_settings s = defaults();
  s.authors["Bob"] = {"Bob Builder", "bob@example.org"};
  s.authors["Ann"] = {"Ann Example", "ann@example.org"};
  const std::string record = import_record_of("w", s);
  EXPECT_NE(record.find("authors: 2 users, f22bf860b2a3f9a3\n"), std::string::npos) << record;
  const std::string kept = encode_authors(s.authors);
  EXPECT_EQ(kept, "Ann\0Ann Example\0ann@example.org\nBob\0Bob Builder\0bob@example.org\n"s);
  plan_settings read = defaults();
  ASSERT_TRUE(decode_authors(kept, &read.authors));
  EXPECT_TRUE(authors_as_recorded(record, read));
  EXPECT_EQ(read.authors.at("Bob").name, "Bob Builder");
  EXPECT_EQ(read.authors.at("Ann").email, "ann@example.org");

  // Read, but not the mapping recorded.
  ASSERT_TRUE(decode_authors("Ann\0Mallory\0m@example.org\n"s, &read.authors));
  EXPECT_FALSE(authors_as_recorded(record, read));

  const struct {
    const char *what;
    std::string bytes;
  } refused[] = {
      {"no final line feed", "Ann\0A\0a@example.org"s},
      {"two fields", "Ann\0A\n"s},
      {"four fields", "Ann\0A\0a@example.org\0x\n"s},
      {"an empty user name", "\0A\0a@example.org\n"s},
      {"a user twice", "Ann\0A\0a@example.org\nAnn\0B\0b@example.org\n"s},
      {"a line of text", "Ann = Ann Example <ann@example.org>\n"s},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.what);
    read.authors["Left"] = {"From", "before"};
    EXPECT_FALSE(decode_authors(c.bytes, &read.authors));
    EXPECT_TRUE(read.authors.empty());
  }
}

TEST(ImportRecord, AnotherWikiIsToldApartAndAnUnnamedOneIsNot) {
  const std::string ours = import_record_of("wikidb", defaults());
  EXPECT_TRUE(is_other_wiki(ours, import_record_of("otherwiki", defaults())));
  EXPECT_NE(record_difference(ours, import_record_of("otherwiki", defaults())).find("'otherwiki'"),
            std::string::npos);
  // A dump without a database name (a data-only dump, say) cannot be told
  // apart, nor can a repository whose record lacks it.
  EXPECT_EQ(record_difference(ours, import_record_of("", defaults())), "");
  EXPECT_EQ(record_difference(import_record_of("", defaults()), ours), "");
}

TEST(ImportRecord, KeysAnOlderRecordLacksAreNotCompared) {
  EXPECT_EQ(record_difference("wiki: wikidb\n", import_record_of("wikidb", defaults())), "");
  EXPECT_EQ(record_difference("", import_record_of("wikidb", defaults())), "");
}

// verify plans with what the import recorded unless told otherwise: every
// setting the record shapes comes back as the import had it, and what the
// caller chose stays.
TEST(ImportRecord, SettingsNotChosenAreTakenBackFromTheRecord) {
  plan_settings imported = defaults();
  imported.layout = page_layout::sharded;
  imported.extension = ".mediawiki";
  imported.namespaces = {0, 12, -2};
  imported.hide_deleted = false;
  imported.addresses = address_rule::unique;
  const std::string record = import_record_of("wikidb", imported);

  plan_settings taken = defaults();
  take_recorded_settings(record, settings_chosen{}, &taken);
  EXPECT_EQ(import_record_of("wikidb", taken), record);
  EXPECT_EQ(recorded_wiki(record), "wikidb");

  plan_settings given = defaults();
  given.extension = ".txt";
  settings_chosen chosen;
  chosen.extension = true;
  take_recorded_settings(record, chosen, &given);
  EXPECT_EQ(given.extension, ".txt");
  EXPECT_EQ(given.layout, page_layout::sharded);
  EXPECT_EQ(record_difference(record, import_record_of("wikidb", given), "verify"),
            "it was imported with --extension=.mediawiki, and verify asks for --extension=.txt");
}

// A record is read from a repository anyone may have written: a value an
// import could not have written is not taken.
TEST(ImportRecord, ValuesNoImportWritesAreNotTaken) {
  const char *records[] = {
      "layout: spiral\nextension: ../../etc\nnamespaces: 0,x\nhidden fields: maybe\n",
      "layout: \nextension: .\nnamespaces: 0,\n",
      "namespaces: 99999999999\nextension: .git\n",
      "",
  };
  for (const char *record : records) {
    SCOPED_TRACE(record);
    plan_settings s = defaults();
    take_recorded_settings(record, settings_chosen{}, &s);
    EXPECT_EQ(import_record_of("", s), import_record_of("", defaults()));
  }
}

TEST(ImportRecord, LivesPerBranchInTheNotesTree) {
  EXPECT_EQ(import_record_path("refs/heads/main"), "tessel/refs/heads/main");
}

// A dump older than the one last imported, by its newest revision or its
// completion time, is named with both dates; a newer or an undated one is not.
TEST(ImportRecord, AnOlderDumpIsToldByEitherDate) {
  const auto record = [](int64_t newest, int64_t completed) {
    return import_record_of("wikidb", defaults(), dump_dates{newest, completed});
  };
  constexpr int64_t kJan = 1704067200, kFeb = 1706745600, kMar = 1709251200;
  struct dates_case {
    std::string recorded, wanted;
    const char *told;  // "" for none
  };
  const dates_case cases[] = {
      {record(kFeb, kMar), record(kFeb, kMar), ""},
      {record(kFeb, kMar), record(kMar, kMar), ""},
      {record(kFeb, kMar), record(kJan, kMar),
       "its newest revision is of 2024-01-01 00:00:00, and the dump last imported has revisions "
       "of 2024-02-01 00:00:00"},
      {record(kFeb, kMar), record(kFeb, kFeb),
       "it was completed on 2024-02-01 00:00:00, and the dump last imported was completed on "
       "2024-03-01 00:00:00"},
      // An export has no completion time; a record from before dates none.
      {record(kFeb, kMar), record(kMar, -1), ""},
      {import_record_of("wikidb", defaults()), record(kJan, kJan), ""},
  };
  for (const dates_case &c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(older_dump_difference(c.recorded, c.wanted), c.told);
    // The dates shape nothing: the options agree all the same.
    EXPECT_EQ(record_difference(c.recorded, c.wanted), "");
  }
}

}  // namespace
