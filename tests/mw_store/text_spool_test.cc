// The text spool: texts written to a file in the work directory as they
// come and read back by id, directly or through a revision's slot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::path_exists;
using testing_support::TempDir;

// Lists the names of the entries directly inside dir, without recursing. The order is whatever the
// directory iterator yields, so the tests compare the result only with an empty or one-element
// list.
std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

// The text under id, "<none>" when the read finds nothing (its length is
// then 0).
std::string read_back(mw_store_t *store, uint32_t id) {
  uint64_t len = 12345;
  text_buffer b = mw_store_read_text(store, id, &len);
  if (!b) return len == 0 ? "<none>" : "<none, but a length>";
  // Indexing at len relies on the returned buffer holding one byte past the text, and that byte
  // must be a NUL.
  if (b.get()[len] != '\0') return "<not NUL-terminated>";
  return std::string(b.get(), len);
}

// Each test gets a fresh temporary directory and a store whose work directory is "work" inside it.
// The store is built after dir because members are initialized in declaration order.
class TextSpool : public ::testing::Test {
 protected:
  TempDir dir;
  unique_store store{mw_store_create((dir / "work").c_str())};
};

TEST_F(TextSpool, TextsLieBackToBackAndReadBackExactly) {
  // The text added second is empty and given as nullptr with length 0, which must be accepted.
  ASSERT_EQ(mw_store_add_text(store.get(), 1, "hello", 5), 0);
  ASSERT_EQ(mw_store_add_text(store.get(), 2, nullptr, 0), 0);
  ASSERT_EQ(mw_store_add_text(store.get(), 3, "abc", 3), 0);
  ASSERT_EQ(store->texts.size(), 3u);
  // Texts sit back to back: "hello" at 0, the empty text at 5, and "abc" also at 5 because the
  // empty text took no bytes.
  EXPECT_EQ(store->texts[0].spool_offset(), 0u);
  EXPECT_EQ(store->texts[1].spool_offset(), 5u);
  EXPECT_EQ(store->texts[2].spool_offset(), 5u);
  EXPECT_EQ(store->texts[1].length(), 0u);
  // Read in another order than added.
  EXPECT_EQ(read_back(store.get(), 3), "abc");
  EXPECT_EQ(read_back(store.get(), 1), "hello");
  // Unlike a missing id, an empty text gives a non-null buffer holding just a NUL, with len reset
  // from 7 to 0.
  uint64_t len = 7;
  text_buffer empty = mw_store_read_text(store.get(), 2, &len);
  ASSERT_TRUE(empty);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(empty.get()[0], '\0');
  // Flushes before reading the file so that buffered writes reach it. The file holds only the text
  // bytes, with no separators, hence "helloabc".
  ASSERT_EQ(mw_store_flush_texts(store.get()), 0);
  EXPECT_EQ(testing_support::read_file(store->text_path), "helloabc");
}

TEST_F(TextSpool, NulBytesAreKeptAndCounted) {
  // The length constructor keeps the embedded NULs, so the text is 5 bytes and must come back at
  // that full length.
  const std::string text("a\0b\0\0", 5);
  ASSERT_EQ(mw_store_add_text(store.get(), 1, text.data(), text.size()), 0);
  EXPECT_EQ(read_back(store.get(), 1), text);
}

TEST_F(TextSpool, TheFirstTextUnderAnIdWins) {
  // The second add under id 4 does not replace the first text. Its result is not checked here.
  mw_store_add_text(store.get(), 4, "first", 5);
  mw_store_add_text(store.get(), 4, "second", 6);
  EXPECT_EQ(read_back(store.get(), 4), "first");
  // Id 5 was never added, so the read finds nothing.
  EXPECT_EQ(read_back(store.get(), 5), "<none>");
}

TEST_F(TextSpool, TextAddedAfterAReadIsAppendedAtTheEnd) {
  mw_store_add_text(store.get(), 1, "hello", 5);
  mw_store_add_text(store.get(), 2, "abc", 3);
  EXPECT_EQ(read_back(store.get(), 1), "hello");
  // After a read, a new text must still go at the spool's end (offset 8 here), not over bytes
  // already written.
  ASSERT_EQ(mw_store_add_text(store.get(), 3, "XY", 2), 0);
  EXPECT_EQ(read_back(store.get(), 2), "abc");
  EXPECT_EQ(read_back(store.get(), 3), "XY");
  EXPECT_EQ(read_back(store.get(), 1), "hello");
}

TEST_F(TextSpool, RevisionTextIsFoundByItsTextIdUnlessItHasNone) {
  mw_store_add_text(store.get(), 7, "text of id 7", 12);
  // As the cases show, the fourth argument is the text id the revision links to: revision 0 links
  // to 7, which exists, and revision 1 links to 9, which was never added.
  mw_store_add_revision(store.get(), 7, 1, 7, "1", "U", "");
  mw_store_add_revision(store.get(), 8, 1, 9, "1", "U", "");
  const struct {
    size_t rev;
    text_link link;
    std::string want;
  } cases[] = {
      {0, text_link::text_id, "text of id 7"},
      {0, text_link::none, "<none>"},
      {1, text_link::text_id, "<none>"},  // no text 9
  };
  for (const auto &c : cases) {
    // Works on a copy, so changing its link leaves the stored revision alone.
    mw_revision_t rev = store->revisions[c.rev];
    rev.text = c.link;
    uint64_t len = 99;
    text_buffer b = mw_store_read_revision_text(store.get(), rev, &len);
    // A null buffer must come with len 0; any other length shows as "?".
    EXPECT_EQ(b ? std::string(b.get(), len) : (len == 0 ? "<none>" : "?"), c.want)
        << c.rev << " " << static_cast<int>(c.link);
    // The has-text check must agree with whether the read found a text.
    EXPECT_EQ(mw_store_has_revision_text(store.get(), rev), c.want != "<none>");
  }
  EXPECT_TRUE(mw_store_has_text(store.get(), 7));
  EXPECT_FALSE(mw_store_has_text(store.get(), 9));
}

// The work path has parents that do not exist yet, and creating the store makes them. Its spool is
// an empty "texts_….dat" file, the only entry there. Destroying the store deletes the spool but
// keeps the directory.
TEST(TextSpoolLifecycle, SpoolIsCreatedWithTheStoreAndDeletedWithIt) {
  TempDir dir;
  const std::string work = dir / "a/b/.tessel_tmp";
  std::string spool;
  {
    unique_store store(mw_store_create(work.c_str()));
    ASSERT_TRUE(store->text_file);
    spool = store->text_path;
    EXPECT_EQ(spool.rfind(work + "/texts_", 0), 0u) << spool;
    EXPECT_EQ(spool.substr(spool.size() - 4), ".dat");
    // Dropping the work path and its slash leaves the spool's bare file name.
    EXPECT_EQ(files_in(work), (std::vector<std::string>{spool.substr(work.size() + 1)}));
    EXPECT_EQ(std::filesystem::file_size(spool), 0u);
  }
  EXPECT_FALSE(path_exists(spool));
  EXPECT_TRUE(std::filesystem::is_directory(work));
  EXPECT_TRUE(files_in(work).empty());
}

// Two stores on one directory get separate spools, so texts under the same id do not mix.
TEST(TextSpoolLifecycle, TwoStoresOnOneDirectoryGetTwoSpools) {
  TempDir dir;
  unique_store a(mw_store_create(dir.path().c_str()));
  unique_store b(mw_store_create(dir.path().c_str()));
  ASSERT_TRUE(a->text_file);
  ASSERT_TRUE(b->text_file);
  EXPECT_NE(a->text_path, b->text_path);
  mw_store_add_text(a.get(), 1, "from a", 6);
  mw_store_add_text(b.get(), 1, "from b", 6);
  EXPECT_EQ(read_back(a.get(), 1), "from a");
  EXPECT_EQ(read_back(b.get(), 1), "from b");
}

TEST(TextSpoolLifecycle, StoreWithoutDirectoryHasNoSpoolUntilAText) {
  // A null and an empty work path both mean no directory: no spool is opened, reads find nothing,
  // and a flush with no spool still returns 0.
  for (const char *work : {static_cast<const char *>(nullptr), ""}) {
    unique_store store(mw_store_create(work));
    EXPECT_TRUE(store->work_dir.empty());
    EXPECT_TRUE(store->text_path.empty());
    EXPECT_FALSE(store->text_file);
    EXPECT_EQ(read_back(store.get(), 1), "<none>");
    EXPECT_EQ(mw_store_flush_texts(store.get()), 0);
  }
  // A null store is refused with -1, and reading from it still reports a length of 0.
  EXPECT_EQ(mw_store_add_text(nullptr, 1, "x", 1), -1);
  EXPECT_EQ(read_back(nullptr, 1), "<none>");
}

TEST(TextSpoolLifecycle, FirstTextOfAStoreWithoutDirectoryOpensASpoolHere) {
  TempDir dir;
  // getcwd fails on a path longer than this buffer, and the ASSERT then stops the test before
  // chdir.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // Moves into the temporary directory, so the spool that the first add opens is made there.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::string spool;
  {
    unique_store store(mw_store_create(nullptr));
    ASSERT_EQ(mw_store_add_text(store.get(), 3, "here", 4), 0);
    spool = store->text_path;
    // The first add sets the work directory to ".", so the spool path starts with "./" and
    // substr(2) gives its bare name.
    EXPECT_EQ(store->work_dir, ".");
    EXPECT_EQ(files_in("."), (std::vector<std::string>{spool.substr(2)}));
    EXPECT_EQ(read_back(store.get(), 3), "here");
  }
  EXPECT_TRUE(files_in(".").empty());
  // Restores the earlier working directory so the tests that follow run where they began.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(spool.rfind("./texts_", 0), 0u) << spool;
}

TEST(TextSpoolLifecycle, SpoolThatCannotBeOpenedFailsTheText) {
  TempDir dir;
  // The work directory cannot be made: a file stands in its way.
  testing_support::write_file(dir / "file", "x");
  // "file" is a regular file, so "file/work" cannot be made. The store is still created, but
  // without a spool.
  unique_store store(mw_store_create((dir / "file/work").c_str()));
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->text_file);
  // With no spool, the add fails and records nothing.
  EXPECT_EQ(mw_store_add_text(store.get(), 1, "x", 1), -1);
  EXPECT_TRUE(store->texts.empty());
  EXPECT_EQ(read_back(store.get(), 1), "<none>");
}

}  // namespace

TEST(TextSpoolLifecycle, WorkDirectoryThatIsALinkIsNotFollowed) {
  TempDir dir;
  const std::string elsewhere = dir / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, dir / ".tessel_tmp");
  // The work path is a symbolic link to a real directory. The store opens no spool through it, and
  // adding a text fails.
  unique_store store(mw_store_create((dir / ".tessel_tmp").c_str()));
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->text_file);
  EXPECT_TRUE(store->text_path.empty());
  EXPECT_EQ(mw_store_add_text(store.get(), 1, "x", 1), -1);
  EXPECT_TRUE(files_in(elsewhere).empty());
}

namespace {

// Reuses the spool fixture for texts written in pieces.
class StreamedText : public TextSpool {};

TEST_F(StreamedText, PiecesMakeOneTextFoundOnlyOnceEnded) {
  ASSERT_EQ(mw_store_add_text(store.get(), 1, "before", 6), 0);
  ASSERT_EQ(mw_store_begin_text(store.get(), 2), 0);
  // The empty piece adds nothing. Until the text is ended, id 2 cannot be read.
  for (const char *piece : {"Lorem ", "", "ipsum ", "dolor"})
    ASSERT_EQ(mw_store_append_text(store.get(), piece, strlen(piece)), 0);
  EXPECT_EQ(read_back(store.get(), 2), "<none>");
  // A read between pieces must not make the next piece land on older text.
  EXPECT_EQ(read_back(store.get(), 1), "before");
  ASSERT_EQ(mw_store_append_text(store.get(), " sit", 4), 0);
  // After the end, text 2 is the pieces joined in order, "Lorem ipsum dolor sit", and text 3
  // follows it.
  ASSERT_EQ(mw_store_end_text(store.get()), 0);
  ASSERT_EQ(mw_store_add_text(store.get(), 3, "after", 5), 0);
  EXPECT_EQ(read_back(store.get(), 2), "Lorem ipsum dolor sit");
  EXPECT_EQ(read_back(store.get(), 1), "before");
  EXPECT_EQ(read_back(store.get(), 3), "after");
}

TEST_F(StreamedText, ATextWithNoPiecesIsAnEmptyText) {
  ASSERT_EQ(mw_store_begin_text(store.get(), 7), 0);
  ASSERT_EQ(mw_store_end_text(store.get()), 0);
  EXPECT_EQ(read_back(store.get(), 7), "");
}

TEST_F(StreamedText, BeginningAnotherTextEndsTheOpenOne) {
  ASSERT_EQ(mw_store_begin_text(store.get(), 1), 0);
  ASSERT_EQ(mw_store_append_text(store.get(), "one", 3), 0);
  // Beginning text 2 ends text 1 with "one"; there is no nesting.
  ASSERT_EQ(mw_store_begin_text(store.get(), 2), 0);
  ASSERT_EQ(mw_store_append_text(store.get(), "two", 3), 0);
  ASSERT_EQ(mw_store_end_text(store.get()), 0);
  EXPECT_EQ(read_back(store.get(), 1), "one");
  EXPECT_EQ(read_back(store.get(), 2), "two");
}

TEST_F(StreamedText, AppendOrEndWithNoOpenTextIsRefused) {
  // With no open text, appending and ending are refused with -1, as is beginning on a null store.
  // No text gets recorded.
  EXPECT_EQ(mw_store_append_text(store.get(), "x", 1), -1);
  EXPECT_EQ(mw_store_end_text(store.get()), -1);
  EXPECT_EQ(mw_store_begin_text(nullptr, 1), -1);
  EXPECT_TRUE(store->texts.empty());
}

}  // namespace
