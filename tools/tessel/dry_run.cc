// import --dry-run: the dump read and the history planned as the import
// would, and nothing written; the texts are spooled in a scratch directory.
#include <fcntl.h>

#include <iostream>
#include <unordered_set>

#include "mw_git/commit_writer.h"
#include "mw_git/git_steps.h"
#include "mw_repo/continuation.h"
#include "platform/unique_fd.h"
#include "tessel/commands.h"
#include "tessel/display_text.h"
#include "tessel/history_options.h"
#include "tessel/import_reporting.h"
#include "tessel/progress_text.h"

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
    if (commit.text_from != nullptr && counted_.insert(commit.text_index).second) {
      uint64_t len = 0;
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

void on_block(void *context, uint64_t bytes_read) {
  static_cast<progress_display *>(context)->read(bytes_read);
}

// What the import would find at WIKI_DIR, asking git only to look.
std::string target_line(const invocation &what) {
  const char *root = what.wiki_dir.c_str();
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const repository_kind kind =
      fd.valid() ? git_repository_kind(root, fd.get()) : repository_kind::none;
  if (kind == repository_kind::none)
    return "a new repository" +
           (what.branch.empty() ? std::string() : ", branch " + printable_text(what.branch));
  std::string current;
  char ignored[256];
  if (git_current_branch(root, &current, ignored, sizeof ignored) != 0) current.clear();
  const std::string wanted = what.branch.empty() ? current : "refs/heads/" + what.branch;
  constexpr std::string_view kHeads = "refs/heads/";
  const std::string shown = wanted.empty() ? std::string("(none: HEAD is detached)")
                            : wanted.starts_with(kHeads)
                                ? printable_text(wanted.substr(kHeads.size()))
                                : printable_text(wanted);
  if (kind == repository_kind::bare) return "bare repository, branch " + shown;
  if (wanted == current) return "branch " + shown + " (checked out: its files follow)";
  return "branch " + shown + " (not checked out: work tree and index untouched)";
}

// What the branch the import would continue holds already, as the import
// reads it; 0 with nothing when WIKI_DIR is no repository yet, -1 with
// *problem when the import would be refused (another wiki, other options).
int read_continuation(const invocation &what, const mw_store_t &store,
                      const mw_export_settings &settings, continuation *out, std::string *problem) {
  if (!settings.continues_branch || settings.append_everything) return 0;
  const char *root = what.wiki_dir.c_str();
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() || git_repository_kind(root, fd.get()) == repository_kind::none) return 0;
  char err[2048] = "";
  std::string current;
  if (git_current_branch(root, &current, err, sizeof err) != 0) current.clear();
  const std::string branch = what.branch.empty() ? current : "refs/heads/" + what.branch;
  if (branch.empty()) return 0;
  if (prepare_continuation(root, branch, store, settings, out, err, sizeof err) != 0) {
    *problem = err;
    return -1;
  }
  return 0;
}

}  // namespace

int run_dry_run(const invocation &what, const mw_export_settings &settings) {
  progress_display display = make_progress_display(what);
  mw_lexer_hooks hooks;
  hooks.on_block = on_block;
  hooks.context = &display;
  scratch_dump dump;
  std::string problem;
  const bool read = read_dump_to_scratch(what, &hooks, &dump, &problem);
  display.finish();
  if (!read) {
    print_failure(problem);
    return kExitFailure;
  }
  continuation continued;
  if (read_continuation(what, *dump.store, settings, &continued, &problem) != 0) {
    print_failure(problem);
    return kExitFailure;
  }
  plan_settings planning = planning_of(settings);
  planning.holdings = continued.holdings;
  history_plan plan(*dump.store, std::move(planning));
  mw_export_report report;
  report_plan(plan, &report);
  commit_counter counter;
  char err[256] = "";
  if (write_history(plan, counter, nullptr, err, sizeof err) != 0) {
    print_failure(err);
    return kExitFailure;
  }

  import_totals totals;
  totals.unresolved_users = dump.store->unresolved_users;
  totals.unresolved_comments = dump.store->unresolved_comments;
  totals.undecoded_texts = dump.store->undecoded_texts;
  fill_notes(report, what, &totals);
  std::string s = "Dry run: importing " + printable_text(dump_name(what)) + " into " +
                  printable_text(what.wiki_dir) + " would write\n";
  s += "  pages:       " + format_count(report.pages) + "\n";
  s += "  revisions:   " + format_count(report.revisions) + "\n";
  s += "  commits:     " + format_count(counter.commits) + "\n";
  s += std::string("  layout:      ") +
       (settings.layout == page_layout::sharded ? "sharded" : "flat") +
       ", a file per page, a directory per namespace, names ending in " +
       printable_text(settings.extension) + "\n";
  s += "  into:        " + target_line(what) + "\n";
  s += "  texts:       " + format_bytes(counter.text_bytes) + " (before git compresses them)\n";
  s += summary_notes(totals);
  s += "Nothing was written.\n";
  std::cout << s << std::flush;
  return kExitSuccess;
}
