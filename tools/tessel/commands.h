// The commands. Each returns the tool's exit status and has printed
// its result, or its failure as "tessel: <message>" on standard error.
#pragma once

#include <string>

#include "mw_plan/export_settings.h"
#include "mw_store/uploads.h"
#include "tessel/command_line.h"

int run_inspect(const invocation &what);
// The report with an "uploads" object added (versions by kind, their
// bytes) when the dump holds upload versions; the report itself when it
// holds none; "" when the JSON cannot be read or written.
std::string report_with_uploads(const char *report, const upload_tally &uploads);
int run_import(const invocation &what);
int run_authors(const invocation &what);
int run_verify(const invocation &what);
// import --dry-run, with the settings the import would use.
int run_dry_run(const invocation &what, const mw_export_settings &settings);

// "tessel: <message>" and a line feed on standard error.
void print_failure(const std::string &message);

// "tessel: warning: <message>" and a line feed on standard error.
void print_warning(const std::string &message);
