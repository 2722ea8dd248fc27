// import --dry-run: the dump read and the history planned as the import
// would, and nothing written; the texts are spooled in a scratch directory.
#include <fcntl.h>

#include <iostream>

#include "mw_git/git_steps.h"
#include "mw_import/dry_run.h"
#include "platform/unique_fd.h"
#include "tessel/commands.h"
#include "tessel/display_text.h"
#include "tessel/history_options.h"
#include "tessel/import_reporting.h"
#include "tessel/interruption.h"
#include "tessel/progress_text.h"

namespace {

// The reader's callbacks get this back through the void pointer in options.watch.context; quiet
// silences the crowded-directory warning and sharded picks its wording.
struct dry_run_context {
  progress_display *display;
  bool sharded;
  bool quiet;
};

// Advances the display's byte count as the dump is read.
void on_block(void *context, uint64_t bytes_read) {
  static_cast<dry_run_context *>(context)->display->read(bytes_read);
}

// Warned of as the import warns of it.
void on_fullest_directory(void *context, const char *directory, uint64_t page_files) {
  const auto &run = *static_cast<dry_run_context *>(context);
  // quiet is checked here because warn_of_crowded_directory itself only looks at the file count.
  if (!run.quiet) warn_of_crowded_directory(directory, page_files, run.sharded, run.display);
}

// What the import would find at WIKI_DIR, asking git only to look.
std::string target_line(const invocation &what) {
  const char *root = what.wiki_dir.c_str();
  // Opened only to give git_repository_kind a descriptor; a missing or unreadable WIKI_DIR counts
  // as no repository, that is, a new one.
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const repository_kind kind =
      fd.valid() ? git_repository_kind(root, fd.get()) : repository_kind::none;
  if (kind == repository_kind::none)
    return "a new repository" +
           (what.branch.empty() ? std::string() : ", branch " + printable_text(what.branch));
  std::string current;
  mw_failure ignored;
  // A failed lookup leaves current empty, which reads as a detached HEAD when no --branch is
  // given.
  if (git_current_branch(root, &current, &ignored) != 0) current.clear();
  // --branch names a branch under refs/heads/; without it the checked-out branch is the target, so
  // wanted equals current.
  const std::string wanted = what.branch.empty() ? current : "refs/heads/" + what.branch;
  constexpr std::string_view kHeads = "refs/heads/";
  // refs/heads/main is shown as "main"; any other ref is shown whole, with unprintable bytes as
  // '?'.
  const std::string shown = wanted.empty() ? std::string("(none: HEAD is detached)")
                            : wanted.starts_with(kHeads)
                                ? printable_text(wanted.substr(kHeads.size()))
                                : printable_text(wanted);
  if (kind == repository_kind::bare) return "bare repository, branch " + shown;
  // wanted == current holds when --branch is absent or names the branch HEAD points at, the only
  // case where the work tree follows.
  if (wanted == current) return "branch " + shown + " (checked out: its files follow)";
  return "branch " + shown + " (not checked out: work tree and index untouched)";
}

}  // namespace

int run_dry_run(const invocation &what, const mw_export_settings &settings) {
  progress_display display = make_progress_display(what);
  mw_import_options options;
  options.writing = settings;
  // The warning's wording follows the layout the settings would plan.
  dry_run_context context{&display, settings.planning.layout == page_layout::sharded, what.quiet};
  options.watch.context = &context;
  options.watch.on_block = on_block;
  options.watch.on_fullest_directory = on_fullest_directory;
  std::string problem;
  // Only standard input can fail here, and it fails before anything is read.
  if (!dump_source_of(what, &options, &problem)) {
    print_failure(problem);
    return kExitFailure;
  }
  dry_run_result result;
  mw_failure failure;
  int rc;
  {
    // Ctrl-C stops the reading, so that the scratch directory goes too.
    interruption_handlers handlers;
    rc = mw_import_dry_run(dump_name(what).c_str(), what.wiki_dir.c_str(), options, &result,
                           &failure);
  }
  // Ends the progress line before anything else goes to standard error or output.
  display.finish();
  if (rc != 0) {
    // failure_words reports a failure after Ctrl-C as "interrupted".
    print_failure(failure_words(failure));
    return kExitFailure;
  }

  const mw_export_report &report = result.report;
  // As the import would warn.
  for (const std::string &w : report.warnings) print_warning(w);
  std::string s = "Dry run: importing " + printable_text(dump_name(what)) + " into " +
                  printable_text(what.wiki_dir) + " would write\n";
  s += "  pages:       " + format_count(report.pages) + "\n";
  s += "  revisions:   " + format_count(report.revisions) + "\n";
  // Given both the planned commits and the "Initialize" commits the report counts.
  s += commits_line(result.commits, report.initialize_commits);
  s += std::string("  layout:      ") + layout_name(settings.planning.layout) +
       ", a file per page, a directory per namespace, names ending in " +
       printable_text(settings.planning.extension) + "\n";
  s += "  into:        " + target_line(what) + "\n";
  s += "  texts:       " + format_bytes(result.text_bytes) + " (before git compresses them)\n";
  // Only the report and hidden_included are filled: nothing was committed and nothing was timed.
  import_totals totals;
  totals.report = std::move(result.report);
  totals.hidden_included = what.include_hidden;
  s += summary_notes(totals);
  s += "Nothing was written.\n";
  std::cout << s << std::flush;
  return kExitSuccess;
}
