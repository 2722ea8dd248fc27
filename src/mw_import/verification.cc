#include "mw_import/verification.h"

#include "mw_import/scratch_dump.h"
#include "mw_repo/continuation.h"
#include "mw_repo/import_transaction.h"

int mw_import_verify(const char *sql_path, const char *wiki_root_dir,
                     const mw_import_options &options, const settings_chosen &chosen,
                     verify_result *out, mw_failure *failure) {
  bool pending = false;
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
  return verify_history(*dump.store, wiki_root_dir, checking, out, failure);
}
