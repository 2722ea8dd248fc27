/*
 * Runs the import command. It turns the command line into settings and hands a dry run to
 * run_dry_run. Otherwise it calls mw_import_dump with callbacks that feed a progress display on
 * standard error; they share an import_context through the void pointer in options.watch, and that
 * context lives for the whole call. After the call the display is finished first, and then one of
 * three things is reported: an interruption, a failure, or the warnings and a summary on standard
 * output. The dry run also uses warn_of_crowded_directory and make_progress_display.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "mw_import/import.h"
#include "platform/cancel.h"
#include "platform/platform.h"
#include "tessel/commands.h"
#include "tessel/display_text.h"
#include "tessel/history_options.h"
#include "tessel/import_reporting.h"
#include "tessel/interruption.h"
#include "tessel/progress_display.h"
#include "tessel/progress_text.h"
#include "tessel/summary.h"
#include "tessel/terminal.h"

namespace {

// Above this many page files in one directory git's commits slow down
// noticeably, and hosting front ends stop listing the directory.
constexpr uint64_t kCrowdedDirectory = 10000;

// Given to every callback through options.watch.context; quiet silences the crowded-directory
// warning and sharded picks its wording.
struct import_context {
  progress_display *display;
  bool sharded;
  bool quiet;
};

// Widens the library's int counts to the display's 64-bit ones.
void on_commit(void *context, int pages_done, int revisions_done, const char *title) {
  static_cast<import_context *>(context)->display->committed(
      static_cast<uint64_t>(pages_done), static_cast<uint64_t>(revisions_done), title);
}

void on_block(void *context, uint64_t bytes_read) {
  static_cast<import_context *>(context)->display->read(bytes_read);
}

void on_scanned(void *context, uint64_t revisions, uint64_t pages) {
  static_cast<import_context *>(context)->display->scanned(revisions, pages);
}

void on_fullest_directory(void *context, const char *directory, uint64_t page_files) {
  const auto &import = *static_cast<import_context *>(context);
  if (!import.quiet)
    warn_of_crowded_directory(directory, page_files, import.sharded, import.display);
}

progress_style style_for(const invocation &what) {
  // --quiet overrides any --progress choice.
  if (what.quiet) return progress_style::none;
  switch (what.progress) {
    case progress_choice::automatic:
      // automatic draws only on a terminal that can redraw a line, so a redirected standard error
      // gets no progress.
      return is_capable_terminal(STDERR_FILENO) ? progress_style::redraw : progress_style::none;
    case progress_choice::tty: return progress_style::redraw;
    case progress_choice::plain: return progress_style::plain;
    case progress_choice::none: break;
  }
  return progress_style::none;
}

// The size the reader's byte count is measured against (the reader counts
// the file's own bytes, compressed or not), or 0 for a pipe, which has none.
uint64_t size_to_read(const invocation &what) {
  // The sizes of all parts add up, but a single part that is missing or not a regular file makes
  // the total 0, meaning no known size rather than a partial one.
  if (!what.dump_parts.empty()) {
    uint64_t all = 0;
    for (const std::string &part : what.dump_parts) {
      struct stat st {};
      if (stat(part.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
      all += static_cast<uint64_t>(st.st_size);
    }
    return all;
  }
  struct stat st {};
  // For "-", the size is that of whatever standard input is: a redirected file has one, a pipe
  // does not.
  const int rc =
      what.dump == kStandardInput ? fstat(STDIN_FILENO, &st) : stat(what.dump.c_str(), &st);
  if (rc != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// The last line of an interrupted import says what the repository holds.
void report_interruption(const invocation &what, const progress_display &display) {
  const std::string wiki = printable_text(what.wiki_dir);
  // The fast engine's branch moves only at the end; commits of the command
  // engine stay.
  if (!what.command_engine || display.commits() == 0) {
    print_failure("interrupted: " + wiki + " is unchanged");
    return;
  }
  std::string line = "interrupted after " + format_count(display.revisions_done()) + " of " +
                     format_count(display.revisions_total()) + " revisions";
  // Commits beyond the revisions done are counted as "Initialize" commits: 1,205 commits after
  // 1,200 revisions report 5.
  const uint64_t initialized = display.commits() - display.revisions_done();
  if (initialized > 0) line += " and " + format_count(initialized) + " \"Initialize\" commits";
  print_failure(line);
}

}  // namespace

void warn_of_crowded_directory(const char *directory, uint64_t page_files, bool sharded,
                               progress_display *display) {
  // Only more than kCrowdedDirectory files gives a warning: 10,000 gives none, 10,001 does.
  if (page_files <= kCrowdedDirectory) return;
  // An empty directory name means the page files sit at the root.
  std::string where =
      directory[0] == '\0' ? std::string("the repository's root") : std::string(directory);
  std::string warning = "tessel: warning: " + std::to_string(page_files) +
                        " page files go into one directory (" + where +
                        "); git slows down with every file a directory holds";
  // A sharded layout gets no advice to use the sharded layout.
  warning += sharded ? "\n"
                     : ", so this import will be slow: --layout=sharded spreads the "
                       "pages over small directories\n";
  display->finish();  // off the progress line, if one is drawn
  // Written straight to the descriptor, so the text carries its own "tessel: warning: " prefix and
  // line feed.
  write_all(STDERR_FILENO, warning.data(), warning.size());
}

progress_display make_progress_display(const invocation &what) {
  progress_output out;
  // Progress goes straight to the standard error descriptor, and the terminal's width is asked
  // each time the display wants it.
  out.write = [](std::string_view bytes) { write_all(STDERR_FILENO, bytes.data(), bytes.size()); };
  out.columns = [] { return static_cast<size_t>(terminal_columns(STDERR_FILENO)); };
  out.now_ms = [] { return ov_time_ms(); };
  return progress_display(style_for(what), size_to_read(what), std::move(out));
}

int run_import(const invocation &what) {
  // Taken before the settings are read, so the summary's elapsed time covers the whole run.
  const int64_t started = ov_time_ms();
  mw_import_options options;
  std::string problem;
  if (!history_settings_of(what, &options.writing, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  // A dry run returns here, before this command's display or callbacks are set up; run_dry_run
  // makes its own.
  if (what.dry_run) return run_dry_run(what, options.writing);
  progress_display display = make_progress_display(what);

  mw_export_report report;
  import_context context{&display, what.layout == page_layout::sharded, what.quiet};
  options.watch.context = &context;
  options.watch.on_block = on_block;
  options.watch.on_planned = on_scanned;
  options.watch.on_fullest_directory = on_fullest_directory;
  options.watch.on_commit = on_commit;
  options.report = &report;
  if (!dump_source_of(what, &options, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  const std::string name = dump_name(what);
  mw_failure failure;
  int rc;
  {
    // While these handlers live, Ctrl-C is meant to end mw_import_dump, which is checked below
    // through ov_cancel_signal.
    interruption_handlers handlers;
    rc = mw_import_dump(name.c_str(), what.wiki_dir.c_str(), options, &failure);
  }
  // Finished before any message, so no message is written onto the progress line.
  display.finish();
  // A failure after Ctrl-C is reported as an interruption, with an exit status for the signal
  // rather than kExitFailure.
  if (rc != 0 && ov_cancel_signal() != 0) {
    report_interruption(what, display);
    return interrupted_exit_status(ov_cancel_signal());
  }
  if (rc != 0) {
    print_failure(failure.user_message());
    return kExitFailure;
  }
  // --quiet silences the warnings and the summary, but not the errors above.
  if (!what.quiet)
    for (const std::string &w : report.warnings) print_warning(w);
  if (!what.quiet) {
    import_totals totals;
    totals.report = std::move(report);
    totals.commits = display.commits();
    totals.elapsed_ms = ov_time_ms() - started;
    totals.hidden_included = what.include_hidden;
    std::cout << import_summary(name, what.wiki_dir, totals) << std::flush;
  }
  return kExitSuccess;
}
