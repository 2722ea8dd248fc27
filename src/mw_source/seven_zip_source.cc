/*
 * Reads a .7z dump through libarchive, which fetches the file through pread-based callbacks that
 * keep their own position in an archive_file. On the first read, a listing pass with its own
 * archive_file counts the regular entries. Only when there is exactly one does a second reader
 * over the source's own file_ move to that entry and decode it on each read. Once a read fails,
 * every later read returns -1 with the same error. A refusing source stands in for 7z given
 * through a pipe and fails every read with an explanation.
 */
#include "mw_source/seven_zip_source.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Size of each pread; libarchive is handed the archive_file's block of this size.
constexpr size_t kArchiveBlock = 65536;

// libarchive reads the file through these: at any place, since the 7z
// index sits at the end. Each pass over the archive has its own position.
struct archive_file {
  int fd = -1;
  uint64_t size = 0;
  uint64_t at = 0;
  uint64_t taken = 0;  // bytes read from the file, for progress
  uint8_t block[kArchiveBlock];
};

la_ssize_t read_block(struct archive *a, void *data, const void **out) {
  auto *f = static_cast<archive_file *>(data);
  for (;;) {
    // pread at the recorded position leaves the descriptor's offset alone, so the listing pass and
    // the data pass over the same fd do not move each other; 0 at the file's end tells libarchive
    // the data ended.
    const ssize_t got = pread(f->fd, f->block, kArchiveBlock, static_cast<off_t>(f->at));
    if (got >= 0) {
      f->at += static_cast<uint64_t>(got);
      f->taken += static_cast<uint64_t>(got);
      *out = f->block;
      return got;
    }
    if (errno == EINTR) continue;
    archive_set_error(a, errno, "%s", strerror(errno));
    return -1;
  }
}

la_int64_t seek_to(struct archive *, void *data, la_int64_t offset, int whence) {
  auto *f = static_cast<archive_file *>(data);
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(f->at);
  if (whence == SEEK_END) base = static_cast<la_int64_t>(f->size);
  const la_int64_t to = base + offset;
  // Only a negative target is refused; a position past the end is kept, and the next pread there
  // returns 0.
  if (to < 0) return ARCHIVE_FATAL;
  f->at = static_cast<uint64_t>(to);
  return to;
}

la_int64_t skip_over(struct archive *, void *data, la_int64_t request) {
  auto *f = static_cast<archive_file *>(data);
  // Skips no further than the end and reports what was skipped: at 90 of 100 with a request of 30,
  // the step is 10; a request of zero or less skips nothing.
  const uint64_t room = f->at < f->size ? f->size - f->at : 0;
  const uint64_t step = request > 0 ? std::min(room, static_cast<uint64_t>(request)) : 0;
  f->at += step;
  return static_cast<la_int64_t>(step);
}

struct archive_closer {
  void operator()(struct archive *a) const { archive_read_free(a); }
};
using archive_ptr = std::unique_ptr<struct archive, archive_closer>;

// A reader of 7z only: a file whose first bytes say 7z is read as nothing
// else.
archive_ptr open_reader(archive_file *file, std::string *error) {
  archive_ptr a(archive_read_new());
  if (!a) {
    *error = "out of memory";
    return nullptr;
  }
  archive_read_support_format_7zip(a.get());
  archive_read_set_read_callback(a.get(), read_block);
  archive_read_set_seek_callback(a.get(), seek_to);
  archive_read_set_skip_callback(a.get(), skip_over);
  archive_read_set_callback_data(a.get(), file);
  if (archive_read_open1(a.get()) != ARCHIVE_OK) {
    const char *why = archive_error_string(a.get());
    *error = why != nullptr ? why : "not a readable 7z archive";
    return nullptr;
  }
  return a;
}

std::string archive_error(struct archive *a, const char *otherwise) {
  const char *why = archive_error_string(a);
  return why != nullptr ? why : otherwise;
}

// "a.xml, b.xml and 3 more": enough to recognise the archive by.
std::string name_files(const std::vector<std::string> &names) {
  constexpr size_t kShown = 5;
  std::string text;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) {
    // With a, b, c this gives "a, b and c"; with seven names, "a, b, c, d, e and 2 more".
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
  return text;
}

class seven_zip_dump_source final : public dump_source {
 public:
  seven_zip_dump_source(unique_fd fd, uint64_t size) : fd_(std::move(fd)) {
    file_ = std::make_unique<archive_file>();
    file_->fd = fd_.get();
    file_->size = size;
  }

  int64_t read(void *buf, size_t n) override {
    if (failed_) return -1;
    // The archive is opened on the first read; a failed start goes through fail, so later reads
    // return -1 without trying again.
    if (!reader_ && !start()) return fail(error_);
    const la_ssize_t got = archive_read_data(reader_.get(), buf, n);
    if (got < 0) return fail(archive_error(reader_.get(), "corrupt 7z data"));
    return got;
  }

  uint64_t raw_bytes_read() const override {
    // Bytes read again after a seek backwards count again, so the total is capped at the file
    // size.
    return file_->taken < file_->size ? file_->taken : file_->size;
  }

 private:
  // The archive's index names its files without decoding any; only an
  // archive of exactly one file is a dump.
  bool start() {
    std::vector<std::string> names;
    {
      // The listing's own archive_file keeps its reads out of file_'s position and progress count.
      archive_file listing;
      listing.fd = fd_.get();
      listing.size = file_->size;
      archive_ptr a = open_reader(&listing, &error_);
      if (!a) return false;
      struct archive_entry *entry = nullptr;
      int rc = 0;
      while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        // Directories and other non-regular entries are passed over and not counted.
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        const char *name = archive_entry_pathname(entry);
        names.emplace_back(name != nullptr ? name : "(unnamed)");
      }
      // The loop ending on anything but ARCHIVE_EOF means the index could not be read through.
      if (rc != ARCHIVE_EOF) {
        error_ = archive_error(a.get(), "damaged 7z index");
        return false;
      }
    }
    if (names.empty()) {
      error_ = "the 7z archive holds no file";
      return false;
    }
    if (names.size() > 1) {
      error_ = "the 7z archive holds " + std::to_string(names.size()) +
               " files: " + name_files(names) +
               "; tessel reads an archive of one dump file (extract them with 7z x and give "
               "the files, or one archive per file)";
      return false;
    }
    // A second reader, over file_, does the decoding; it reads the index again, since the listing
    // reader was freed with its block.
    reader_ = open_reader(file_.get(), &error_);
    if (!reader_) return false;
    struct archive_entry *entry = nullptr;
    for (;;) {
      const int rc = archive_read_next_header(reader_.get(), &entry);
      // An error or an early end leaves reader_ empty, and read turns this into a lasting failure.
      if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
        error_ = archive_error(reader_.get(), "damaged 7z index");
        reader_.reset();
        return false;
      }
      if (archive_entry_filetype(entry) == AE_IFREG) return true;
    }
  }

  int64_t fail(std::string why) {
    failed_ = true;
    error_ = std::move(why);
    return -1;
  }

  unique_fd fd_;
  std::unique_ptr<archive_file> file_;
  archive_ptr reader_;
  bool failed_ = false;
};

class refusing_source final : public dump_source {
 public:
  explicit refusing_source(std::string why) { error_ = std::move(why); }
  // Every read fails; error() carries the reason given when it was made.
  int64_t read(void *, size_t) override { return -1; }
};

}  // namespace

std::unique_ptr<dump_source> seven_zip_source(unique_fd fd, uint64_t size) {
  return std::make_unique<seven_zip_dump_source>(std::move(fd), size);
}

std::unique_ptr<dump_source> unseekable_seven_zip_source() {
  return std::make_unique<refusing_source>(
      "a 7z archive cannot be read from a pipe or standard input: 7z keeps its index at the "
      "end of the file, so it must be read from a file; give the .7z file's path, or "
      "decompress it into the pipe (7z e -so FILE.7z | tessel ...)");
}
