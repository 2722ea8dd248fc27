// A dump cut short anywhere, plain or compressed, is read without a crash,
// leak or hang: the counts never exceed those of the whole dump, and the
// cut dump is never imported as if it were whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mw_reader/dump_loading.h"
#include "mw_reader/read_dump.h"
#include "mw_store/store.h"
#include "support/test_dumps.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// The sanitizers slow the reader tenfold: under them the sweeps take a
// stride and fewer cuts.
#ifdef TESSEL_SANITIZED_BUILD
constexpr size_t kSanitizedStride = 7;
constexpr size_t kGeneratedCuts = 400;
#else
constexpr size_t kSanitizedStride = 1;
constexpr size_t kGeneratedCuts = 2000;
#endif

struct counts {
  uint64_t pages = 0;
  uint64_t revisions = 0;
  uint64_t texts = 0;
};

counts rows_of(const mw_store_t &s) { return {s.rows_page, s.rows_revision, s.rows_text}; }
counts records_of(const mw_store_t &s) {
  return {s.pages.size(), s.revisions.size(), s.texts.size()};
}
bool within(const counts &part, const counts &whole) {
  return part.pages <= whole.pages && part.revisions <= whole.revisions &&
         part.texts <= whole.texts;
}
std::string shown(const counts &c) {
  return std::to_string(c.pages) + " pages, " + std::to_string(c.revisions) + " revisions, " +
         std::to_string(c.texts) + " texts";
}

class TruncationSweep : public ::testing::Test {
 protected:
  // Reads the whole file once in each mode: what every cut is held to.
  void read_whole(const std::string &bytes) {
    const std::string path = tmp_ / "whole";
    testing_support::write_file(path, bytes);
    unique_store counted(mw_store_create(""));
    mw_failure failure;
    ASSERT_EQ(mw_read_dump(path.c_str(), counted.get(), 0, &failure), 0)
        << failure.library_message();
    whole_rows_ = rows_of(*counted);
    unique_store store(mw_store_create((tmp_ / "work").c_str()));
    dump_input input;
    input.path = path.c_str();
    ASSERT_EQ(load_dump(input, store.get(), &failure), load_outcome::loaded)
        << failure.library_message();
    whole_records_ = records_of(*store);
    ASSERT_GT(whole_records_.revisions, 0u);
  }

  // The file cut to its first n bytes, counted and imported into a store.
  void check_cut(const std::string &bytes, size_t n) {
    SCOPED_TRACE("cut at byte " + std::to_string(n) + " of " + std::to_string(bytes.size()));
    const std::string path = tmp_ / "cut";
    testing_support::write_file(path, bytes.substr(0, n));

    unique_store counted(mw_store_create(""));
    mw_failure failure;
    if (mw_read_dump(path.c_str(), counted.get(), 0, &failure) != 0) {
      EXPECT_FALSE(failure.library_message().empty());
    }
    EXPECT_TRUE(within(rows_of(*counted), whole_rows_))
        << shown(rows_of(*counted)) << " counted, against " << shown(whole_rows_);

    unique_store store(mw_store_create((tmp_ / "work").c_str()));
    mw_failure load_failure;
    dump_input input;
    input.path = path.c_str();
    dump_reading reading;
    const load_outcome outcome = load_dump(input, store.get(), &load_failure, &reading);
    EXPECT_TRUE(within(records_of(*store), whole_records_))
        << shown(records_of(*store)) << " recorded, against " << shown(whole_records_);
    if (outcome != load_outcome::loaded) {
      EXPECT_FALSE(load_failure.library_message().empty());
      return;
    }
    // A cut between two statements leaves a dump that reads to a clean end:
    // it is imported, but never without the warning that its "Dump
    // completed" line is missing. Only what follows the words "Dump
    // completed", or white space, may be cut silently.
    const size_t completed = bytes.rfind("-- Dump completed");
    const bool nothing_lost = bytes.find_first_not_of(" \t\r\n", n) == std::string::npos ||
                              (completed != std::string::npos && n >= completed + 17);
    EXPECT_TRUE(nothing_lost || !mw_dump_ending_warnings(reading, *store).empty())
        << "a cut dump was taken for a whole one";
  }

  // Cuts at every offset, or at a spread of `cuts` offsets.
  void sweep(const std::string &bytes, size_t cuts = 0) {
    read_whole(bytes);
    if (HasFatalFailure()) return;
    if (cuts == 0) {
      // Under the sanitizers, every byte of the last 4 KiB and every
      // kSanitizedStride-th byte before.
      const size_t every_byte_from =
          kSanitizedStride == 1 || bytes.size() < 4096 ? 0 : bytes.size() - 4096;
      for (size_t n = 0; n < bytes.size() && !HasFailure();
           n += n < every_byte_from ? kSanitizedStride : 1)
        check_cut(bytes, n);
      return;
    }
    for (size_t i = 0; i < cuts && !HasFailure(); ++i) {
      // Evenly spread, each moved by a few bytes so that the cuts do not all
      // fall at the same place within the rows.
      const size_t n = i * (bytes.size() / cuts) + (i * 7919) % 61;
      check_cut(bytes, std::min(n, bytes.size() - 1));
    }
  }

  TempDir tmp_;
  counts whole_rows_;
  counts whole_records_;
};

TEST_F(TruncationSweep, SmallFixtureCutAtEveryByte) {
  const std::string dump =
      testing_support::read_file(std::string(TESSEL_TEST_FIXTURES) + "/small_wiki.sql");
  sweep(dump);
}

TEST_F(TruncationSweep, SmallFixtureCompressedCutAtEveryByte) {
  const std::string dump =
      testing_support::read_file(std::string(TESSEL_TEST_FIXTURES) + "/small_wiki.sql");
  sweep(testing_support::gzip_bytes(dump));
}

TEST_F(TruncationSweep, XmlExportCutAtEveryByte) {
  sweep(testing_support::read_file(std::string(TESSEL_TEST_FIXTURES) + "/xml/features-0.11.xml"));
}

TEST_F(TruncationSweep, RealWorldDumpCutAtEveryByte) {
  const std::string dir = testing_support::real_world_dir();
  if (dir.empty()) GTEST_SKIP() << "the real-world fixtures are not beside the project";
  sweep(testing_support::read_file(dir + "/mw1.27-fresh-install.sql"));
}

TEST_F(TruncationSweep, GeneratedDumpCutAtThousandsOfOffsets) {
  const std::string dump = test_dumps::generated_dump(300, 4, 2000);
  ASSERT_GT(dump.size(), 2u << 20);
  sweep(dump, kGeneratedCuts);
}

TEST_F(TruncationSweep, GeneratedDumpCompressedCutAtThousandsOfOffsets) {
  const std::string dump = testing_support::gzip_bytes(test_dumps::generated_dump(300, 4, 2000));
  sweep(dump, kGeneratedCuts);
}

}  // namespace
