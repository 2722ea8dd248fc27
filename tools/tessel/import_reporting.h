// What the import and its dry run share in what they show.
#pragma once

#include <cstdint>

#include "tessel/command_line.h"
#include "tessel/progress_display.h"
#include "tessel/summary.h"

// The reading and writing progress on standard error, as the command line
// asks for it.
progress_display make_progress_display(const invocation &what);

// The warning, on standard error, that more than 10,000 page files go into
// one directory; nothing for fewer.
void warn_of_crowded_directory(const char *directory, uint64_t page_files, bool sharded,
                               progress_display *display);
