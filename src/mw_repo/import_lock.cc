#include "mw_repo/import_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "mw_git/git_steps.h"
#include "platform/platform.h"

namespace {

// What the holder wrote into the lock file: "pid N, into BRANCH, since TIME".
std::string holder_of(int fd) {
  std::string text;
  char buf[512];
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n > 0) text.assign(buf, static_cast<size_t>(n));
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

int import_lock::acquire(const char *root, const std::string &branch_ref, mw_failure *failure) {
  if (git_common_directory(root, &common_dir_, failure) != 0) return -1;
  dir_ = common_dir_ + "/tessel";
  path_ = dir_ + "/import.lock";
  ov_mkdir_p(dir_.c_str());
  // The file may go between its opening and its locking, by the import
  // that held it: then the lock is taken again on the file now there.
  for (;;) {
    file_.reset(open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file_.valid()) {
      *failure = failure_printf("Cannot open %s: %s", path_.c_str(), strerror(errno));
      return -1;
    }
    if (flock(file_.get(), LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        *failure = failure_printf(
            "Cannot import into %s: another import into this repository is running (%s); "
            "wait for it to finish, then run this one again",
            root, holder_of(file_.get()).c_str());
      } else {
        *failure = failure_printf("Cannot lock %s: %s", path_.c_str(), strerror(error));
      }
      file_.reset();
      return -1;
    }
    struct stat held, named;
    if (fstat(file_.get(), &held) == 0 && stat(path_.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      break;
  }
  char when[64] = "";
  const time_t now = time(nullptr);
  struct tm utc;
  if (gmtime_r(&now, &utc) != nullptr) strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  const std::string holder =
      "pid " + std::to_string(getpid()) + ", into " + branch_ref + ", since " + when + "\n";
  if (ftruncate(file_.get(), 0) == 0 && pwrite(file_.get(), holder.data(), holder.size(), 0) < 0) {
    // The holder's name only words another import's refusal.
  }
  return 0;
}

// No allocation here: it runs also while an exception unwinds.
import_lock::~import_lock() {
  if (!file_.valid()) return;
  unlink(path_.c_str());
  // The directory too, when the lock was all it held.
  rmdir(dir_.c_str());
}
