#include "mw_api/import.h"

#include <cerrno>
#include <string>
#include <vector>

#include "mw_git/git_export.h"
#include "mw_reader/read_dump.h"
#include "mw_store/store.h"
#include "platform/platform.h"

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

// Reads the dump (after the schema file, when given) into store and checks
// that it is a whole MediaWiki dump. 0, or -1 with the failure described.
int read_dump(const char *sql_path, mw_store_t *store, const mw_import_options *options,
              made_directories *made, mw_failure *failure) {
  const mw_lexer_hooks *hooks = options ? &options->reading : nullptr;
  if (options != nullptr && options->schema_path != nullptr &&
      mw_lexer_read_schema(options->schema_path, store, failure) != 0)
    return -1;
  if (mw_read_dump(sql_path, store, 1, failure, hooks) != 0) {
    // A file that could not be read leaves the work directory; one refused
    // for what it holds (XML that is not well-formed) and an interrupted
    // read leave nothing.
    if (failure->what != mw_failure::kind::message) made->keep();
    return -1;
  }
  // Random bytes, an empty file or another database's dump: nothing of it
  // should become a repository.
  if (store->rows_page == 0 && store->rows_revision == 0) {
    *failure = failure_of_message(std::string(sql_path) +
                                  " holds no MediaWiki page or revision rows");
    return -1;
  }
  // A cut dump lacks rows nobody can name; its history would be wrong.
  std::string cut = mw_dump_cut_message(*store);
  if (!cut.empty()) {
    *failure = failure_of_message(std::move(cut));
    return -1;
  }
  if (mw_store_flush_texts(store) != 0) {
    *failure = failure_of_errno(mw_failure::kind::write_file, store->text_path, errno);
    return -1;
  }
  mw_store_resolve_links(store);
  return 0;
}

void summarise(mw_store_t *store, mw_import_summary *summary) {
  summary->warnings = mw_dump_ending_warnings(*store);
  summary->pages = store->pages.size();
  summary->revisions = store->revisions.size();
  summary->undecoded_texts = store->undecoded_texts;
  summary->unresolved_users = store->unresolved_users;
  summary->unresolved_comments = store->unresolved_comments;
  for (const mw_revision_t &rev : store->revisions)
    if (!mw_store_has_revision_text(store, rev)) ++summary->missing_texts;
}

int import_dump(const char *sql_path, const char *wiki_root_dir, mw_progress_fn progress,
                const mw_import_options *options, mw_failure *failure) {
  if (sql_path == nullptr || sql_path[0] == '\0') {
    *failure = failure_of_message("sql_path cannot be NULL or empty");
    return -1;
  }
  if (wiki_root_dir == nullptr || wiki_root_dir[0] == '\0') {
    *failure = failure_of_message("wiki_root_dir cannot be NULL or empty");
    return -1;
  }
  const std::string work_dir = std::string(wiki_root_dir) + kPathSep + ".tessel_tmp";
  int error_number = 0;
  made_directories made(work_dir, &error_number);
  if (error_number != 0) {
    *failure = failure_of_errno(mw_failure::kind::create_directory, work_dir, error_number);
    return -1;
  }
  // Declared after the directories: the spool in them goes first.
  unique_store store(mw_store_create(work_dir.c_str()));
  if (!store) {
    *failure = failure_of_message("Failed to initialize import store");
    return -1;
  }
  if (read_dump(sql_path, store.get(), options, &made, failure) != 0) return -1;
  if (options != nullptr && options->on_scanned != nullptr)
    options->on_scanned(options->context, store->revisions.size(), store->pages.size());

  made.keep();
  mw_import_summary *summary = options != nullptr ? options->summary : nullptr;
  const mw_export_settings writing = options != nullptr ? options->writing : mw_export_settings{};
  char err[2048] = "";
  if (mw_git_export(store.get(), wiki_root_dir, progress, err, sizeof err, writing,
                    summary != nullptr ? &summary->history : nullptr) != 0) {
    *failure = failure_of_message(err);
    return -1;
  }
  if (summary != nullptr) summarise(store.get(), summary);
  return 0;
}

}  // namespace

int mw_import_dump(const char *sql_path, const char *wiki_root_dir,
                   mw_progress_fn progress, char *err, size_t err_size,
                   const mw_import_options *options) {
  mw_failure failure;
  const int rc = import_dump(sql_path, wiki_root_dir, progress, options, &failure);
  if (rc != 0) {
    write_message(err, err_size, "%s", failure.library_message().c_str());
    if (options != nullptr && options->failure != nullptr) *options->failure = failure;
  }
  return rc;
}
