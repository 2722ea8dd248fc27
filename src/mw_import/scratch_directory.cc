/*
 * Makes a unique directory from a $TMPDIR (or /tmp) pattern with mkdtemp and removes it with rmdir
 * on destruction; a failure leaves path_ empty and the reason in why_.
 */
#include "mw_import/scratch_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

scratch_directory::scratch_directory() {
  const char *base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessel-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    why_ = pattern + ": " + strerror(errno);
    return;
  }
  path_ = name.data();
}

scratch_directory::~scratch_directory() {
  if (!path_.empty()) rmdir(path_.c_str());
}
