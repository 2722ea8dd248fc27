/*
 * Verifies a repository against a dump: it refuses while an interrupted import is pending, reads
 * the dump into a scratch store, builds verify_settings from the import options and the caller's
 * choices, supplies upload bytes from the export's contents when none were given, and passes all
 * of it to verify_history.
 */
#include "mw_import/verification.h"

#include <memory>
#include <vector>

#include "mw_import/scratch_dump.h"
#include "mw_repo/continuation.h"
#include "mw_repo/import_transaction.h"

int mw_import_verify(const char *sql_path, const char *wiki_root_dir,
                     const mw_import_options &options, const settings_chosen &chosen,
                     verify_result *out, mw_failure *failure) {
  bool pending = false;
  // Checked before the dump is read, so a pending import is refused without reading the dump.
  if (look_up_unfinished_import(wiki_root_dir, &pending, failure) != 0) return -1;
  if (pending) {
    *failure = failure_printf(
        "%s: an import was cut short after it moved the branch, and its work tree and index "
        "are not finished; run the same import again, then verify",
        wiki_root_dir);
    return -1;
  }
  scratch_dump dump;
  if (read_to_scratch(sql_path, options, &dump, failure) != 0) return -1;
  verify_settings checking;
  checking.planning = options.writing.planning;
  checking.chosen = chosen;
  checking.branch = options.writing.branch;
  // An export that carries the files' contents needs no folder: the import
  // takes the bytes from it, and so are they checked.
  if (checking.planning.upload_files == nullptr && dump.store->upload_contents.size() != 0) {
    auto bytes = std::make_shared<std::vector<upload_bytes>>();
    // The problems list is null: only the bytes are wanted here.
    if (mw_store_upload_bytes(dump.store.get(), bytes.get(), nullptr) != 0) {
      *failure =
          failure_printf("%s: the uploaded files' contents could not be read back", sql_path);
      return -1;
    }
    checking.planning.upload_files = std::move(bytes);
  }
  return verify_history(*dump.store, wiki_root_dir, checking, out, failure);
}
