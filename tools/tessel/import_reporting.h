// What the import and its dry run share in what they show.
#pragma once

#include "tessel/command_line.h"
#include "tessel/progress_display.h"
#include "tessel/summary.h"

// The reading and writing progress on standard error, as the command line
// asks for it.
progress_display make_progress_display(const invocation &what);
