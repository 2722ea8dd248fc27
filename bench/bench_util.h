// Timing and memory figures shared by the benchmark programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mw_import/import.h"

double now_seconds();

// Peak resident memory of this process so far, in MiB.
double peak_rss_mib();

// Runs argv (searched in PATH) with standard output discarded and standard
// input read from input_path, and returns its wall-clock time in seconds, or
// a negative value when it could not be started or exited with a status
// other than 0.
double time_command(const std::vector<std::string> &argv,
                    const std::string &input_path = "/dev/null");

// Runs argv (searched in PATH) and returns its standard output, or nullopt
// when it could not be started or exited with a status other than 0.
std::optional<std::string> command_output(const std::vector<std::string> &argv);

// Reads a whole file once so that the timed runs see it in the page cache.
void warm_page_cache(const std::string &path);

uint64_t file_size_of(const std::string &path);

// Imports dump into repo with options; on failure, -1 with the failure in a
// user's words in message.
int import_for_bench(const std::string &dump, const std::string &repo,
                     const mw_import_options &options, char *message, size_t message_size);
