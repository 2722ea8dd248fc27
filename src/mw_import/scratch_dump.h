// A dump read into a store whose text spool lives in a scratch directory,
// for the jobs that write no repository: the dry run, verify and the
// authors listing. They read the dump as the import does, so they all see
// the history it would write.
#pragma once

#include "mw_import/import.h"
#include "mw_import/scratch_directory.h"
#include "mw_reader/dump_loading.h"
#include "mw_source/dump_reading.h"
#include "mw_store/store.h"
#include "platform/failure.h"

struct scratch_dump {
  scratch_directory dir;  // declared first: it goes after the store
  unique_store store;
  dump_reading reading;  // how the dump ended
};

// Reads the dump at sql_path, or from fd when it is >= 0 (closed on every
// path), with options.schema_path first, into store, telling options.watch
// of the blocks read; *reading learns how the dump ended. The import and
// the jobs below read a dump this one way.
load_outcome load_for_import(const char *sql_path, int fd, const mw_import_options &options,
                             mw_store_t *store, dump_reading *reading, mw_failure *failure);

// Reads the dump at sql_path (or options.dump_fd, which it closes) with
// options.schema_path first into *out, telling options.watch of the blocks
// read. 0, or -1 with *failure. Allocation failure throws std::bad_alloc.
int read_to_scratch(const char *sql_path, const mw_import_options &options, scratch_dump *out,
                    mw_failure *failure);

// The reading's figures of report: the dump's ending, undecoded texts,
// unresolved users and comments, and (unless report says the branch is up
// to date, so it is filled after the plan) rows the dump gave twice.
void report_reading(const mw_store_t &store, const dump_reading &reading, mw_export_report *report);
