#include "mw_files/upload_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "mw_files/content_digest.h"
#include "mw_files/upload_paths.h"
#include "mw_store/store.h"
#include "platform/nofollow_files.h"
#include "platform/unique_fd.h"

namespace {

constexpr size_t kReadBlock = size_t{1} << 20;

// A hashed folder has one-hex-digit folders at its top or under
// "archive/"; a flat one never makes them.
bool looks_hashed(int folder_fd) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char *prefix : {"", "archive/"}) {
    for (int i = 0; i < 16; ++i) {
      const std::string name = std::string(prefix) + kHex[i];
      struct stat st {};
      if (fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        return true;
    }
  }
  return false;
}

// What one version's search came to.
struct version_outcome {
  upload_bytes bytes;
  bool found_other = false;  // a file was there, not the table's bytes
  std::string why;
  mw_failure failure;
};

// Whether bytes of this size and SHA-1 are the version's.
bool matches(const mw_upload_t &upload, std::string_view want_sha1, uint64_t size,
             const std::string &sha1, std::string *why, const std::string &place) {
  if (size != upload.size()) {
    *why = place + " holds " + std::to_string(size) + " bytes, the table says " +
           std::to_string(upload.size());
    return false;
  }
  if (!want_sha1.empty() && !same_base36(want_sha1, sha1)) {
    *why = place + " has SHA-1 " + sha1 + ", the table says " + std::string(want_sha1);
    return false;
  }
  return true;
}

version_outcome look_for(const mw_store_t &store, const mw_upload_t &upload, int folder_fd,
                         const std::string &folder, bool hashed, char *buffer) {
  version_outcome out;
  const std::vector<std::string> places = upload_places(store, upload, hashed);
  if (places.empty()) {
    out.why = "its name cannot be a file of the folder";
    return out;
  }
  const std::string_view want_sha1 = mw_store_upload_sha1(&store, upload);
  std::string first_why;
  for (const std::string &place : places) {
    unique_fd file;
    const int rc = open_file_at(folder_fd, place, &file);
    if (rc != 0) {
      // A link, a folder or a FIFO is no file of the version; an
      // unreadable one is named.
      if (rc != ENOENT && rc != ENOTDIR && first_why.empty())
        first_why = place + ": " +
                    (rc == ELOOP    ? "a symbolic link, not followed"
                     : rc == EINVAL ? "not a regular file"
                                    : strerror(rc));
      continue;
    }
    std::string sha1;
    uint64_t size = 0;
    std::string path = folder;
    path += '/';
    path += place;
    const int read_rc = file_sha1_base36(file.get(), buffer, kReadBlock, &sha1, &size);
    if (read_rc != 0) {
      out.failure = failure_of_errno(mw_failure::kind::read_input, path, read_rc);
      out.failure.input = "upload file";
      return out;
    }
    std::string why;
    if (matches(upload, want_sha1, size, sha1, &why, place)) {
      out.bytes.path = path;
      out.bytes.size = size;
      return out;
    }
    // Another place may still hold the right bytes (a stale copy left by
    // a change of layout): the first different file is what is told.
    if (!out.found_other) out.why = why;
    out.found_other = true;
  }
  if (!out.found_other) out.why = !first_why.empty() ? first_why : "no file at " + places.front();
  return out;
}

}  // namespace

mw_failure check_upload_folder(const mw_store_t &store, const std::string &folder,
                               upload_check *out) {
  out->bytes.assign(store.uploads.size(), upload_bytes{});
  out->problems.clear();
  unique_fd folder_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd.valid()) {
    mw_failure failure = failure_of_errno(mw_failure::kind::open_input, folder, errno);
    failure.input = "upload folder";
    return failure;
  }
  const bool hashed = looks_hashed(folder_fd.get());

  // Two workers take versions in turn: hashing is most of the work, and
  // the store is only read.
  const size_t count = store.uploads.size();
  std::vector<version_outcome> outcomes(count);
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  auto work = [&] {
    std::vector<char> buffer;
    while (!stop) {
      const size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        if (buffer.empty()) buffer.resize(kReadBlock);
        outcomes[i] =
            look_for(store, store.uploads[i], folder_fd.get(), folder, hashed, buffer.data());
      } catch (const std::bad_alloc &) {
        outcomes[i].failure = failure_of_errno(mw_failure::kind::read_input, folder, ENOMEM);
      }
      if (outcomes[i].failure.failed()) stop = true;
    }
  };
  const size_t workers = count > 1 && std::thread::hardware_concurrency() > 1 ? 2 : 1;
  std::vector<std::thread> helpers;
  for (size_t w = 1; w < workers; ++w) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error &) {
      break;  // no second thread: the one left does it all
    }
  }
  work();
  for (std::thread &t : helpers) t.join();

  for (size_t i = 0; i < count; ++i) {
    version_outcome &o = outcomes[i];
    if (o.failure.failed()) return std::move(o.failure);
  }
  for (size_t i = 0; i < count; ++i) {
    version_outcome &o = outcomes[i];
    if (!o.bytes.path.empty()) {
      out->bytes[i] = std::move(o.bytes);
      continue;
    }
    upload_problem problem;
    problem.position = i;
    problem.what = o.found_other ? upload_problem::kind::different : upload_problem::kind::missing;
    problem.shown = mw_store_upload_shown(store, store.uploads[i]);
    problem.why = std::move(o.why);
    out->problems.push_back(std::move(problem));
  }
  return {};
}
