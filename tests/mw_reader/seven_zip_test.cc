// 7z archives, as Wikimedia publishes histories: the one file inside is read
// as the same dump uncompressed would be; an archive of several files, a
// damaged one, and one through a pipe are refused with the reason.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mw_reader/read_dump.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// A 7z archive of the given files, made with libarchive's writer (LZMA2,
// as 7z itself writes by default).
std::string seven_zip_bytes(const std::vector<std::pair<std::string, std::string>> &files) {
  // The archive is written into a 1 MiB buffer, which must hold it. After close, out is cut down
  // to the used bytes that archive_write_open_memory tracked.
  std::string out(1 << 20, '\0');
  size_t used = 0;
  struct archive *a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_open_memory(a, out.data(), out.size(), &used);
  for (const auto &[name, bytes] : files) {
    struct archive_entry *e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
    archive_write_header(a, e);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(e);
  }
  // Closing finishes writing the archive, and only then is used the archive's full length.
  archive_write_close(a);
  archive_write_free(a);
  out.resize(used);
  return out;
}

std::string export_fixture() {
  return testing_support::read_file(std::string(TESSEL_TEST_FIXTURES) + "/xml/features-0.11.xml");
}

// rc is mw_read_dump's result, and text20 is the text of id 20, left empty unless the read
// succeeded. message is the failure's text for the user.
struct read_result {
  int rc;
  uint64_t pages;
  uint64_t revisions;
  uint64_t file_size;
  std::string text20;
  std::string message;
};

read_result read_path(const std::string &path, const TempDir &tmp) {
  unique_store store(mw_store_create((tmp / "work").c_str()));
  mw_failure failure;
  // A braced initialiser evaluates its members left to right, so the dump is read before the
  // store's counts are taken.
  read_result r{mw_read_dump(path.c_str(), store.get(), 1, &failure),
                store->rows_page,
                store->rows_revision,
                store->file_size,
                "",
                failure.user_message()};
  uint64_t len = 0;
  // Texts are flushed before any is read back, and text 20 is asked for only after a successful
  // read.
  if (r.rc == 0 && mw_store_flush_texts(store.get()) == 0)
    if (text_buffer t = mw_store_read_text(store.get(), 20, &len)) r.text20.assign(t.get(), len);
  return r;
}

TEST(SevenZipDump, TheOneFileInsideReadsAsTheExportItself) {
  TempDir tmp;
  const std::string xml = export_fixture();
  testing_support::write_file(tmp / "wiki.xml", xml);
  const std::string packed = seven_zip_bytes({{"wiki-pages-meta-history.xml", xml}});
  // Named as nothing in particular: the first bytes tell.
  testing_support::write_file(tmp / "history.bin", packed);
  const read_result plain = read_path(tmp / "wiki.xml", tmp);
  const read_result r = read_path(tmp / "history.bin", tmp);
  ASSERT_EQ(plain.rc, 0) << plain.message;
  ASSERT_GT(plain.revisions, 0u);
  EXPECT_EQ(r.rc, 0) << r.message;
  EXPECT_EQ(r.pages, plain.pages);
  EXPECT_EQ(r.revisions, plain.revisions);
  EXPECT_EQ(r.text20, plain.text20);
  // The size recorded is the archive's size on disk, not the size of the export inside it.
  EXPECT_EQ(r.file_size, packed.size());
}

TEST(SevenZipDump, AnArchiveOfSeveralFilesIsRefusedNamingThem) {
  TempDir tmp;
  const std::string xml = export_fixture();
  testing_support::write_file(tmp / "two.7z",
                              seven_zip_bytes({{"part1.xml", xml}, {"notes/part2.xml", xml}}));
  const read_result r = read_path(tmp / "two.7z", tmp);
  EXPECT_EQ(r.rc, -1);
  // The files are named by their paths inside the archive, directory included.
  EXPECT_NE(r.message.find("holds 2 files: part1.xml and notes/part2.xml"), std::string::npos)
      << r.message;
  EXPECT_EQ(r.revisions, 0u);
}

TEST(SevenZipDump, AnEmptyArchiveIsRefused) {
  TempDir tmp;
  testing_support::write_file(tmp / "none.7z", seven_zip_bytes({}));
  const read_result r = read_path(tmp / "none.7z", tmp);
  EXPECT_EQ(r.rc, -1);
  EXPECT_NE(r.message.find("holds no file"), std::string::npos) << r.message;
}

TEST(SevenZipDump, CutOrDamagedArchivesAreReadFailures) {
  TempDir tmp;
  std::string xml = export_fixture();
  // Enough text that the packed stream spans several blocks.
  for (int i = 0; i < 200; ++i) xml.insert(xml.rfind("</text>"), std::to_string(i * 7919) + " ");
  const std::string packed = seven_zip_bytes({{"wiki.xml", xml}});
  struct {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"cut in half", packed.substr(0, packed.size() / 2)},
      {"index cut", packed.substr(0, packed.size() - 10)},
      {"packed data damaged",
       [&] {
         std::string b = packed;
         // Each byte from 40 up to 79, or up to the end if shorter, has bits flipped, leaving the
         // archive's size unchanged.
         for (size_t i = 40; i < 80 && i < b.size(); ++i) b[i] ^= 0x5a;
         return b;
       }()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / "bad.7z";
    testing_support::write_file(path, c.bytes);
    const read_result r = read_path(path, tmp);
    EXPECT_EQ(r.rc, -1);
    // rfind with position 0 finds only a match at the start, so this checks that the message
    // begins with the prefix.
    EXPECT_EQ(r.message.rfind("Cannot read " + path + ": ", 0), 0u) << r.message;
  }
}

// A 7z keeps its index at its end: a pipe cannot be read to it and back.
TEST(SevenZipDump, ThroughAPipeIsRefusedWithTheReasonAndTheWayOut) {
  TempDir tmp;
  const std::string packed = seven_zip_bytes({{"wiki.xml", export_fixture()}});
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The archive is written from another thread. A pipe holds only a bounded amount, so writing it
  // all before reading could block.
  std::thread writer([fd = ends[1], &packed] {
    // The reader stops early: what it leaves unread is no error here.
    (void)!write(fd, packed.data(), packed.size());
    close(fd);
  });
  unique_store store(mw_store_create((tmp / "work").c_str()));
  mw_failure failure;
  // "standard input" is the name the message gives the descriptor, in place of a path.
  const int rc = mw_read_dump_descriptor(ends[0], "standard input", store.get(), 1, &failure);
  // The writer is joined before the checks, since a std::thread destroyed while still joinable
  // ends the program.
  writer.join();
  EXPECT_EQ(rc, -1);
  const std::string message = failure.user_message();
  EXPECT_EQ(message.rfind("Cannot read standard input: a 7z archive cannot be read from a pipe", 0),
            0u)
      << message;
  // Besides the reason, the message must explain the index at the end and say to give the .7z
  // file's path instead.
  EXPECT_NE(message.find("index at the end"), std::string::npos) << message;
  EXPECT_NE(message.find("give the .7z file's path"), std::string::npos) << message;
}

}  // namespace
