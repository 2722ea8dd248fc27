/*
 * Reads a dump into a store for the import and the jobs that write no repository, and turns the
 * reading into report figures. load_for_import builds the dump_input and lexer hooks from the
 * import options. read_to_scratch makes the store in the scratch directory of a scratch_dump and
 * loads it through load_for_import. report_reading is called after the plan and export, since it
 * uses upload_commits and up_to_date from the report.
 */
#include "mw_import/scratch_dump.h"

#include <algorithm>

#include "mw_reader/read_dump.h"
#include "platform/unique_fd.h"

load_outcome load_for_import(const char *sql_path, int fd, const mw_import_options &options,
                             mw_store_t *store, dump_reading *reading, mw_failure *failure) {
  dump_input input;
  input.path = sql_path;
  input.fd = fd;
  input.schema_path = options.schema_path;
  input.parts = &options.dump_parts;
  input.database = options.database.c_str();
  mw_lexer_hooks hooks;
  hooks.on_block = options.watch.on_block;
  hooks.context = options.watch.context;
  // hooks lives on this frame, so load_dump must be done with it before returning.
  input.hooks = &hooks;
  return load_dump(input, store, failure, reading);
}

int read_to_scratch(const char *sql_path, const mw_import_options &options, scratch_dump *out,
                    mw_failure *failure) {
  // The descriptor is owned from the start, so it is closed on the early returns below too.
  unique_fd dump_fd(options.dump_fd);
  if (out->dir.path().empty()) {
    *failure = failure_of_message("cannot make a scratch directory: " + out->dir.why());
    return -1;
  }
  out->store.reset(mw_store_create(out->dir.path().c_str()));
  if (!out->store) {
    *failure = failure_of_message("out of memory");
    return -1;
  }
  // release hands the descriptor to load_for_import, which closes it; a load of any outcome other
  // than loaded is -1.
  return load_for_import(sql_path, dump_fd.release(), options, out->store.get(), &out->reading,
                         failure) == load_outcome::loaded
             ? 0
             : -1;
}

void report_reading(const mw_store_t &store, const dump_reading &reading,
                    mw_export_report *report) {
  std::vector<std::string> ending = mw_dump_ending_warnings(reading, store);
  // Told of when the rows go into the history: a run that finds the
  // branch up to date reads none in, and a nightly job would hear it
  // every night.
  if (std::string repeated = mw_repeated_rows_note(reading);
      !repeated.empty() && !report->up_to_date)
    ending.push_back(std::move(repeated));
  // The ending warnings go before any warnings already in the report.
  report->warnings.insert(report->warnings.begin(), ending.begin(), ending.end());
  report->undecoded_texts = store.undecoded_texts;
  report->unresolved_users = store.unresolved_users;
  report->unresolved_comments = store.unresolved_comments;
  const uint64_t uncommitted =
      store.uploads.size() - std::min<uint64_t>(report->upload_commits, store.uploads.size());
  if (report->upload_bytes_at_hand)
    report->uploads_left_out = uncommitted - std::min(uncommitted, report->upload_problems);
  else
    report->uploads_not_imported = uncommitted;
}
