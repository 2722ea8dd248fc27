#include "mw_api/import.h"

#include <string>
#include <vector>

#include "mw_api/dump_loading.h"
#include "mw_git/git_export.h"
#include "mw_git/spool_place.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

namespace {

// Takes away, when the import is over, the directories it made for its
// spool that are not to stay; the store must be gone by then.
class made_directories {
 public:
  ~made_directories() {
    if (remove_) ov_remove_created(list);
  }
  void remove_at_end() { remove_ = true; }
  std::vector<std::string> list;

 private:
  bool remove_ = false;
};

}  // namespace

int mw_import_dump(const char *sql_path, const char *wiki_root_dir,
                   mw_progress_fn progress, char *err, size_t err_size,
                   const mw_import_options *options) {
  unique_fd dump_fd(options != nullptr ? options->dump_fd : -1);
  if (sql_path == nullptr || sql_path[0] == '\0') {
    write_message(err, err_size, "sql_path cannot be NULL or empty");
    return -1;
  }
  if (wiki_root_dir == nullptr || wiki_root_dir[0] == '\0') {
    write_message(err, err_size, "wiki_root_dir cannot be NULL or empty");
    return -1;
  }
  mw_export_settings writing = options != nullptr ? options->writing : mw_export_settings{};
  std::string work_dir;
  bool temporary = false;
  import_spool_directory(wiki_root_dir, writing.branch, &work_dir, &temporary);
  made_directories created;
  if (temporary) created.remove_at_end();
  ov_mkdir_p_recorded(work_dir.c_str(), &created.list);
  unique_store store(mw_store_create(work_dir.c_str()));
  if (!store) {
    write_message(err, err_size, "Failed to initialize import store");
    return -1;
  }
  dump_input input;
  input.path = sql_path;
  input.fd = dump_fd.release();
  input.schema_path = options != nullptr ? options->schema_path : nullptr;
  input.hooks = options != nullptr ? &options->reading : nullptr;
  bool no_rows = false;
  if (load_dump(input, store.get(), &no_rows, err, err_size) != 0) {
    // Nothing of a file that is no dump stays behind.
    if (no_rows) created.remove_at_end();
    return -1;
  }
  if (options != nullptr && options->on_scanned != nullptr) {
    writing.on_planned = options->on_scanned;
    writing.context = options->context;
  }
  mw_import_summary *summary = options != nullptr ? options->summary : nullptr;
  if (mw_git_export(store.get(), wiki_root_dir, progress, err, err_size, writing,
                    summary != nullptr ? &summary->history : nullptr) != 0)
    return -1;
  if (summary != nullptr) {
    summary->pages = summary->history.pages;
    summary->revisions = summary->history.revisions;
    summary->undecoded_texts = store->undecoded_texts;
    summary->unresolved_users = store->unresolved_users;
    summary->unresolved_comments = store->unresolved_comments;
    summary->missing_texts = summary->history.missing_texts;
  }
  return 0;
}
