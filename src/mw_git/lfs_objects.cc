/*
 * Builds Git LFS pointer text and stores upload bytes as LFS objects. lfs_objects opens its
 * directories on the first store call, asking git for the common directory. Each store streams the
 * upload through a SHA-256 digest into a uniquely named temporary file. It then renames that file
 * to its content-addressed path, unless a regular file of the same size is already there. The
 * temporary_file guard unlinks the temporary on every early return and whenever the rename is
 * skipped.
 */
#include "mw_git/lfs_objects.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_git/upload_reading.h"
#include "platform/nofollow_files.h"
#include "platform/platform.h"

namespace {

// The first line of every pointer text.
constexpr char kPointerVersion[] = "version https://git-lfs.github.com/spec/v1\n";

// Deleter that lets unique_ptr free the digest context on every return path.
struct md_context_free {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// A temporary file that goes away unless it was renamed into place.
class temporary_file {
 public:
  temporary_file(int dir_fd, std::string name) : dir_fd_(dir_fd), name_(std::move(name)) {}
  ~temporary_file() {
    // An empty name means the file was kept. Otherwise it is removed relative to dir_fd_, which
    // must still be open; in store, tmp_dir_ outlives the guard.
    if (!name_.empty()) unlinkat(dir_fd_, name_.c_str(), 0);
  }
  temporary_file(const temporary_file &) = delete;
  temporary_file &operator=(const temporary_file &) = delete;
  const std::string &name() const { return name_; }
  // Called after a successful rename, because the name no longer refers to a temporary.
  void kept() { name_.clear(); }

 private:
  int dir_fd_;
  std::string name_;
};

}  // namespace

// For example, an oid "abcd…" and size 12 give the version line, then "oid sha256:abcd…", then
// "size 12", each ending in a newline.
std::string lfs_pointer_text(std::string_view oid, uint64_t size) {
  std::string text = kPointerVersion;
  text += "oid sha256:";
  text += oid;
  text += "\nsize ";
  text += std::to_string(size);
  text += '\n';
  return text;
}

int lfs_objects::open_store(mw_failure *failure) {
  std::string common;
  git_invocation ask;
  ask.args = git_args_in(root_, {"rev-parse", "--git-common-dir"});
  ask.output = &common;
  if (run_git(ask, failure) != 0) return -1;
  while (!common.empty() && common.back() == '\n') common.pop_back();
  // A relative answer is relative to root: ".git" becomes "<root>/.git". An empty answer stays
  // empty, and the open below then fails.
  if (!common.empty() && common.front() != '/') common = std::string(root_) + "/" + common;
  lfs_path_ = common + "/lfs";
  unique_fd common_dir(open(common.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  unique_fd lfs_dir;
  // errno is read right after the open. Each later step runs only while rc is 0, so rc ends up
  // holding the first error.
  int rc = common_dir.valid() ? 0 : errno;
  if (rc == 0) rc = open_directory_at(common_dir.get(), "lfs", true, &lfs_dir);
  if (rc == 0) rc = open_directory_at(lfs_dir.get(), "tmp", true, &tmp_dir_);
  if (rc == 0) rc = open_directory_at(lfs_dir.get(), "objects", true, &objects_dir_);
  if (rc != 0) {
    *failure = failure_printf("Cannot open %s: %s", lfs_path_.c_str(), strerror(rc));
    return -1;
  }
  return 0;
}

int lfs_objects::store(const upload_bytes &where, std::string *pointer, mw_failure *failure) {
  // A valid objects_dir_ marks the store as opened, and a failed open is tried again on the next
  // call.
  if (!objects_dir_.valid() && open_store(failure) != 0) return -1;
  const auto cannot = [&](const std::string &what, int rc) {
    *failure =
        failure_printf("Cannot write %s/%s: %s", lfs_path_.c_str(), what.c_str(), strerror(rc));
    return -1;
  };
  // The process id plus a per-instance counter keep names apart across imports and calls, and
  // O_EXCL makes a clash fail instead of reusing an existing file.
  const std::string tmp_name =
      "tessel-" + std::to_string(getpid()) + "-" + std::to_string(next_temporary_++) + ".tmp";
  const int fd = openat(tmp_dir_.get(), tmp_name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return cannot("tmp/" + tmp_name, errno);
  unique_fd file(fd);
  // From here on, every return removes the temporary file unless kept is called.
  temporary_file temporary(tmp_dir_.get(), tmp_name);

  std::unique_ptr<EVP_MD_CTX, md_context_free> context(EVP_MD_CTX_new());
  if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    *failure = failure_printf("Cannot compute the SHA-256 of %s", where.path.c_str());
    return -1;
  }
  // Each block is hashed and written in the same pass, so the upload is read only once.
  const auto copy = [&](std::string_view block) {
    if (EVP_DigestUpdate(context.get(), block.data(), block.size()) != 1) {
      *failure = failure_printf("Cannot compute the SHA-256 of %s", where.path.c_str());
      return -1;
    }
    const int rc = write_all(file.get(), block.data(), block.size());
    return rc == 0 ? 0 : cannot("tmp/" + tmp_name, rc);
  };
  if (read_upload_blocks(where, copy, failure) != 0) return -1;
  if (close(file.release()) != 0) return cannot("tmp/" + tmp_name, errno);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &digest_size) != 1) {
    *failure = failure_printf("Cannot compute the SHA-256 of %s", where.path.c_str());
    return -1;
  }
  std::string oid;
  // Each digest byte becomes two lower-case hex digits, so SHA-256's 32 bytes give the
  // 64-character oid.
  for (unsigned int i = 0; i < digest_size; ++i) {
    char two[3];
    snprintf(two, sizeof two, "%02x", digest[i]);
    oid += two;
  }

  unique_fd first, second;
  // For example, oid "abcd12…" is placed at objects/ab/cd/abcd12….
  int rc = open_directory_at(objects_dir_.get(), oid.substr(0, 2).c_str(), true, &first);
  if (rc == 0) rc = open_directory_at(first.get(), oid.substr(2, 2).c_str(), true, &second);
  const std::string object = "objects/" + oid.substr(0, 2) + "/" + oid.substr(2, 2) + "/" + oid;
  if (rc != 0) return cannot(object, rc);
  struct stat st {};
  // Presence is judged only by file type and size, not by contents, and AT_SYMLINK_NOFOLLOW keeps
  // a link from counting as present.
  const bool present = fstatat(second.get(), oid.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == where.size;
  // rename replaces a link planted at the object's name, never its target.
  if (!present) {
    if (renameat(tmp_dir_.get(), temporary.name().c_str(), second.get(), oid.c_str()) != 0)
      return cannot(object, errno);
    // When the object was already present, the temporary is instead removed by the guard's
    // destructor.
    temporary.kept();
  }
  *pointer = lfs_pointer_text(oid, where.size);
  return 0;
}
