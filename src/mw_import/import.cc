#include "mw_import/import.h"

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "mw_import/git_export.h"
#include "mw_import/import_preparation.h"
#include "mw_import/scratch_dump.h"
#include "mw_reader/read_dump.h"
#include "mw_repo/spool_place.h"
#include "mw_repo/target_opening.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

namespace {

// The directories an import made for itself. A dump refused for what it
// holds, or an interrupted import, leaves nothing behind; one that could not
// be read leaves its empty work directory, as it always has.
class made_directories {
 public:
  // error_number receives mkdir's reason when path could not be made (0
  // when it was made or was there).
  made_directories(const std::string &path, int *error_number) {
    errno = 0;
    *error_number = ov_mkdir_p_recorded(path.c_str(), &made_) == 0 || errno == EEXIST ? 0 : errno;
  }
  ~made_directories() {
    if (!kept_) ov_remove_created(made_);
  }
  made_directories(const made_directories &) = delete;
  made_directories &operator=(const made_directories &) = delete;
  void keep() { kept_ = true; }

 private:
  std::vector<std::string> made_;
  bool kept_ = false;
};

}  // namespace

int mw_import_dump(const char *sql_path, const char *wiki_root_dir,
                   const mw_import_options &options, mw_failure *failure) {
  unique_fd dump_fd(options.dump_fd);
  if (sql_path == nullptr || sql_path[0] == '\0') {
    *failure = failure_of_message("sql_path cannot be NULL or empty");
    return -1;
  }
  if (wiki_root_dir == nullptr || wiki_root_dir[0] == '\0') {
    *failure = failure_of_message("wiki_root_dir cannot be NULL or empty");
    return -1;
  }
  const mw_export_settings &writing = options.writing;
  if (refuse_root_in_git_directory(wiki_root_dir, failure) != 0) return -1;
  // Told before the dump is read and before the root is made.
  if (writing.engine == mw_engine::commands &&
      refuse_command_engine_target(wiki_root_dir, writing.branch, failure) != 0)
    return -1;
  std::string work_dir;
  bool temporary = false;
  import_spool_directory(wiki_root_dir, writing.branch, &work_dir, &temporary);
  int error_number = 0;
  made_directories made(work_dir, &error_number);
  if (error_number != 0) {
    *failure = failure_of_errno(mw_failure::kind::create_directory, work_dir, error_number);
    return -1;
  }
  mw_store_remove_dead_spools(work_dir.c_str());
  // Declared after the directories: the spool in them goes first.
  unique_store store(mw_store_create(work_dir.c_str()));
  if (!store) {
    *failure = failure_of_message("Failed to initialize import store");
    return -1;
  }
  dump_reading reading;
  const load_outcome loaded =
      load_for_import(sql_path, dump_fd.release(), options, store.get(), &reading, failure);
  if (loaded != load_outcome::loaded) {
    if (loaded == load_outcome::unreadable && !temporary) made.keep();
    return -1;
  }
  // Refused for what it holds: nothing of the import stays.
  if (refuse_incomplete_dump(*store, reading, writing, failure) != 0) return -1;
  mw_export_settings with_uploads = writing;
  if (gather_upload_bytes(store.get(), &with_uploads, options.report, failure) != 0) return -1;
  // A spool in the git directory goes with the store; the work directory
  // in the root stays.
  if (!temporary) made.keep();
  try {
    if (export_history(*store, wiki_root_dir, with_uploads, options.watch, options.report,
                       failure) != 0)
      return -1;
  } catch (const std::bad_alloc &) {
    *failure = failure_of_message("Out of memory during the git export");
    return -1;
  }
  if (options.report != nullptr) report_reading(*store, reading, options.report);
  return 0;
}
