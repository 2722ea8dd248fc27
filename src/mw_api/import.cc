#include "mw_api/import.h"

#include <string>
#include <vector>

#include "mw_git/git_export.h"
#include "mw_store/store.h"
#include "platform/platform.h"

int mw_import_dump(const char *sql_path, const char *wiki_root_dir,
                   mw_progress_fn progress, char *err, size_t err_size,
                   const mw_import_options *options) {
  if (sql_path == nullptr || sql_path[0] == '\0') {
    write_message(err, err_size, "sql_path cannot be NULL or empty");
    return -1;
  }
  if (wiki_root_dir == nullptr || wiki_root_dir[0] == '\0') {
    write_message(err, err_size, "wiki_root_dir cannot be NULL or empty");
    return -1;
  }
  const std::string work_dir = std::string(wiki_root_dir) + kPathSep + ".tessel_tmp";
  std::vector<std::string> created;
  ov_mkdir_p_recorded(work_dir.c_str(), &created);
  unique_store store(mw_store_create(work_dir.c_str()));
  if (!store) {
    write_message(err, err_size, "Failed to initialize import store");
    return -1;
  }
  const mw_lexer_hooks *hooks = options ? &options->reading : nullptr;
  if (options != nullptr && options->schema_path != nullptr &&
      mw_lexer_read_schema(options->schema_path, store.get(), err, err_size) != 0)
    return -1;
  if (mw_lexer_parse(sql_path, store.get(), 1, err, err_size, hooks) != 0)
    return -1;
  // Random bytes, an empty file or another database's dump: nothing of it
  // should become a repository, and nothing made for it should stay.
  if (store->rows_page == 0 && store->rows_revision == 0) {
    store.reset();
    ov_remove_created(created);
    write_message(err, err_size, "%s holds no MediaWiki page or revision rows", sql_path);
    return -1;
  }
  // A cut dump lacks rows nobody can name; its history would be wrong.
  const std::string cut = mw_lexer_cut_message(*store);
  if (!cut.empty()) {
    store.reset();
    ov_remove_created(created);
    write_message(err, err_size, "%s", cut.c_str());
    return -1;
  }
  if (mw_store_flush_texts(store.get()) != 0) {
    write_message(err, err_size, "Failed to write text spool: %s",
                  store->text_path.c_str());
    return -1;
  }
  mw_store_resolve_links(store.get());
  if (options != nullptr && options->on_scanned != nullptr)
    options->on_scanned(options->context, store->revisions.size(),
                        store->pages.size());
  mw_import_summary *summary = options != nullptr ? options->summary : nullptr;
  const mw_export_settings writing = options != nullptr ? options->writing : mw_export_settings{};
  if (mw_git_export(store.get(), wiki_root_dir, progress, err, err_size, writing,
                    summary != nullptr ? &summary->history : nullptr) != 0)
    return -1;
  if (summary != nullptr) {
    summary->warnings = mw_lexer_ending_warnings(*store);
    summary->pages = store->pages.size();
    summary->revisions = store->revisions.size();
    summary->undecoded_texts = store->undecoded_texts;
    summary->unresolved_users = store->unresolved_users;
    summary->unresolved_comments = store->unresolved_comments;
    for (const mw_revision_t &rev : store->revisions)
      if (!mw_store_has_revision_text(store.get(), rev)) ++summary->missing_texts;
  }
  return 0;
}
