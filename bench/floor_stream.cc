/*
 * Builds the floor's input: creates the store directory, parses the dump into a fresh store with
 * the lexer, flushes the spooled texts, then writes the git fast-import stream for refs/heads/main
 * into stream_path. Each step that fails leaves a message in err and returns -1 without trying the
 * steps after it.
 */
#include "floor_stream.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "mw_import/git_export.h"
#include "mw_lexer/lexer.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

int write_floor_stream(const std::string &dump, const std::string &store_dir,
                       const std::string &stream_path, char *err, size_t err_size) {
  ov_mkdir_p(store_dir.c_str());
  unique_store store(mw_store_create(store_dir.c_str()));
  if (!store) {
    write_message(err, err_size, "cannot create a store in %s", store_dir.c_str());
    return -1;
  }
  // The lexer writes its own message into err when it fails.
  if (mw_lexer_parse(dump.c_str(), store.get(), 1, err, err_size) != 0) return -1;
  if (mw_store_flush_texts(store.get()) != 0) {
    write_message(err, err_size, "cannot write the text spool %s", store->text_path.c_str());
    return -1;
  }
  unique_fd out(open(stream_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!out.valid()) {
    write_message(err, err_size, "cannot create %s: %s", stream_path.c_str(), strerror(errno));
    return -1;
  }
  mw_failure failure;
  if (mw_git_write_stream(store.get(), "refs/heads/main", out.get(), &failure) != 0) {
    write_message(err, err_size, "%s", failure.user_message().c_str());
    return -1;
  }
  // The stream is only whole once the close succeeded.
  if (close(out.release()) != 0) {
    write_message(err, err_size, "cannot write %s: %s", stream_path.c_str(), strerror(errno));
    return -1;
  }
  return 0;
}
