/*
 * Runs the import's refusals, dump reading and planning against the repository without writing to
 * it. A counting commit writer then replays the plan to report how many commits and stored text
 * bytes the import would produce.
 */
#include "mw_import/dry_run.h"

#include <unordered_set>

#include "mw_git/commit_writer.h"
#include "mw_import/import_preparation.h"
#include "mw_import/scratch_dump.h"
#include "mw_repo/import_transaction.h"
#include "mw_repo/target_opening.h"
#include "mw_store/store.h"

namespace {

// Counts the commits and the bytes of the texts they would store, each
// text once.
class commit_counter final : public commit_writer {
 public:
  int begin(history_plan &plan) override {
    store_ = &plan.store();
    return 0;
  }
  int write(const planned_commit &commit) override {
    ++commits;
    // text_index removes duplicates, so revisions sharing one text add its length once. Commits
    // with no text_from count only as commits.
    if (commit.text_from != nullptr && counted_.insert(commit.text_index).second) {
      uint64_t len = 0;
      // Only the length is used; the text itself is discarded.
      mw_store_read_revision_text(store_, *commit.text_from, &len);
      text_bytes += len;
    }
    return 0;
  }
  int finish() override { return 0; }

  uint64_t commits = 0;
  uint64_t text_bytes = 0;

 private:
  const mw_store_t *store_ = nullptr;
  std::unordered_set<size_t> counted_;
};

}  // namespace

int mw_import_dry_run(const char *sql_path, const char *wiki_root_dir,
                      const mw_import_options &options, dry_run_result *out, mw_failure *failure) {
  const mw_export_settings &writing = options.writing;
  bool pending = false;
  // The same checks as the import, all made before the dump is read; the command-engine check
  // applies only to that engine.
  if (refuse_root_in_git_directory(wiki_root_dir, failure) != 0 ||
      (writing.engine == mw_engine::commands &&
       refuse_command_engine_target(wiki_root_dir, writing.branch, failure) != 0) ||
      look_up_unfinished_import(wiki_root_dir, &pending, failure) != 0)
    return -1;
  scratch_dump dump;
  // The upload bytes are gathered into a copy, so options.writing itself stays unchanged.
  mw_export_settings with_uploads = writing;
  if (read_to_scratch(sql_path, options, &dump, failure) != 0 ||
      refuse_incomplete_dump(*dump.store, dump.reading, writing, failure) != 0 ||
      gather_upload_bytes(dump.store.get(), &with_uploads, &out->report, failure) != 0)
    return -1;
  // What the import does from here on, with the repository only looked at.
  prepared_import prepared;
  if (open_prepared_target(wiki_root_dir, with_uploads, preparing::to_look, &prepared, failure) !=
          0 ||
      plan_prepared_import(*dump.store, with_uploads, preparing::to_look, options.watch,
                           &out->report, &prepared, failure) != 0)
    return -1;
  report_reading(*dump.store, dump.reading, &out->report);
  commit_counter counter;
  // When the repository is already up to date nothing is replayed, and both counts stay 0.
  if (!prepared.up_to_date && write_history(*prepared.plan, counter, nullptr, failure) != 0)
    return -1;
  out->commits = counter.commits;
  out->text_bytes = counter.text_bytes;
  return 0;
}
