// Dumps past the sizes that 32-bit counts and offsets would hold: a file
// of more than 4 GiB is inspected with its exact size and rows, and a text
// of more than 16 MiB reaches git whole, with either engine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <yyjson.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "mw_import/import.h"
#include "support/import_call.h"
#include "support/test_dumps.h"
#include "support/test_support.h"
#include "tessel.h"

namespace {

using testing_support::TempDir;

struct DocFree {
  void operator()(yyjson_doc *doc) const { yyjson_doc_free(doc); }
};

uint64_t report_field(yyjson_doc *doc, const char *key) {
  return yyjson_get_uint(yyjson_obj_get(yyjson_doc_get_root(doc), key));
}

void write_at(int fd, uint64_t offset, const std::string &bytes) {
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
}

// The pages first, then a row of another table whose one value is 4 GiB of
// NUL bytes (a hole of a sparse file, which costs no disk), then the
// revisions and texts, which lie past 4 GiB.
TEST(Size, DumpOfMoreThanFourGibibytesIsInspectedWhole) {
  TempDir tmp;
  const std::string dump =
      test_dumps::sql_dump({{1, 0, "Before"}, {2, 0, "Also_before"}},
                           {{1, 1, "20240101000000", "Ann", "first", "one"},
                            {2, 2, "20240102000000", "Bob", "second", "two"},
                            {3, 1, "20240103000000", "Ann", "third", "three"}});
  const size_t split = dump.find("INSERT INTO `revision`");
  ASSERT_NE(split, std::string::npos);
  const std::string head = dump.substr(0, split) + "INSERT INTO `objectcache` VALUES ('key','";
  const std::string tail = "');\n" + dump.substr(split);
  const uint64_t hole = (uint64_t{4} << 30) + 12345;
  const std::string path = tmp / "huge.sql";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  write_at(fd, 0, head);
  write_at(fd, head.size() + hole, tail);
  close(fd);
  const uint64_t size = head.size() + hole + tail.size();

  const char *json = tessel_inspect_dump_json(path.c_str());
  ASSERT_STRNE(json, "{}") << tessel_last_error();
  std::unique_ptr<yyjson_doc, DocFree> doc(yyjson_read(json, std::strlen(json), 0));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(report_field(doc.get(), "file_size"), size);
  EXPECT_EQ(report_field(doc.get(), "total_pages"), 2u);
  EXPECT_EQ(report_field(doc.get(), "total_revisions"), 3u);
  EXPECT_EQ(report_field(doc.get(), "total_texts"), 3u);
}

class LargeText : public ::testing::TestWithParam<mw_engine> {};

TEST_P(LargeText, TextOfMoreThanSixteenMebibytesImportsWhole) {
  TempDir tmp;
  // Every byte value, escaped ones included, in no repeating pattern.
  std::string text((16u << 20) + 4321, '\0');
  std::mt19937 random(11);
  for (char &c : text) c = static_cast<char>(random());
  const std::string dump = tmp / "dump.sql";
  testing_support::write_file(
      dump,
      test_dumps::sql_dump({{1, 0, "Big"}}, {{1, 1, "20240101000000", "Ann", "large", "small"},
                                             {2, 1, "20240102000000", "Ann", "larger", text}}));
  mw_import_options options;
  options.writing.engine = GetParam();
  char err[2048] = "";
  const std::string root = tmp / "wiki";
  ASSERT_EQ(import_with_message(dump.c_str(), root.c_str(), nullptr, err, sizeof err, &options), 0)
      << err;
  const std::string stored = testing_support::git_out(root, {"cat-file", "blob", "HEAD:Big.wiki"});
  EXPECT_EQ(stored.size(), text.size());
  EXPECT_TRUE(stored == text) << "the text in git differs from the dump's";
  EXPECT_EQ(testing_support::git_out(root, {"cat-file", "blob", "HEAD~1:Big.wiki"}), "small");
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LargeText,
                         ::testing::Values(mw_engine::commands, mw_engine::fast),
                         [](const auto &info) {
                           return info.param == mw_engine::fast ? "FastImport" : "Commands";
                         });

}  // namespace
