/*
 * Writes the notes commit of an up-to-date import. keep_up_to_date_notes returns early when
 * nothing is continued or nothing new is learnt. Otherwise it builds kept holdings from the base
 * with the plan's seen hidden marks merged in. It writes a fast-import stream in memory: one
 * commit on kNotesRef, parented on the current notes commit, holding the encoded holdings and,
 * when the walk is kept, the record and the authors mapping. That stream goes to one git
 * fast-import run.
 */
#include "mw_repo/up_to_date_notes.h"

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/kept_holdings.h"

namespace {

// fast-import's exact-count form: "data <n>\n" followed by exactly n bytes, so the bytes need no
// quoting. The trailing newline is the optional one the format allows.
void add_data(std::string *stream, const std::string &bytes) {
  *stream += "data " + std::to_string(bytes.size()) + "\n";
  *stream += bytes;
  *stream += '\n';
}

void add_file(std::string *stream, const std::string &path, const std::string &bytes) {
  *stream += "M 100644 inline " + fast_import_path(path) + "\n";
  add_data(stream, bytes);
}

}  // namespace

int keep_up_to_date_notes(const char *root, const std::string &branch_ref,
                          const continuation &continued, const history_plan &plan,
                          mw_failure *failure) {
  // Without base holdings, a holdings path or a head there is nothing to write again.
  if (continued.holdings_base == nullptr || continued.holdings_path.empty() ||
      continued.head.empty())
    return 0;
  const branch_holdings &base = *continued.holdings_base;
  // Files of "Initialize" commits no page of the dump names are not kept
  // in the holdings: their walk has to be made again. An up-to-date plan
  // has removed none, so none is expected here.
  const bool keeps_walk = continued.older_notes_completed && base.unnoted_files.empty();
  if (plan.seen_hidden_marks().empty() && !keeps_walk) return 0;
  std::string notes;
  if (git_resolve_ref(root, kNotesRef, &notes, failure) != 0) return -1;
  // With no notes ref there is no commit to build on, and 0 is returned without writing.
  if (notes.empty()) return 0;
  kept_holdings kept;
  kept.head = continued.head;
  kept.notes_parent = notes;
  kept.revisions = base.revisions;
  kept.revision_pages = base.revision_pages;
  kept.marks.insert(base.marks.begin(), base.marks.end());
  // A seen hidden mark overrides the base's mark for the same revision: insert above keeps
  // existing keys, but this assignment replaces them.
  for (const auto &[rev, mark] : plan.seen_hidden_marks()) kept.marks[rev] = mark;
  for (const auto &[page, held] : base.pages) kept.page_paths.emplace(page, held.path);
  kept.uploads.insert(base.uploads.begin(), base.uploads.end());
  kept.upload_paths.insert(base.upload_paths.begin(), base.upload_paths.end());

  std::string stream = "commit " + std::string(kNotesRef) + "\n";
  stream += "committer " + std::string(kImporterName) + " <" + kImporterEmail + "> " +
            std::to_string(plan.closing_date()) + " +0000\n";
  add_data(&stream, kNotesMessage);
  // The new commit is made on the current notes commit, so fast-import moves the ref ahead from
  // it.
  stream += "from " + notes + "\n";
  add_file(&stream, kept_holdings_path(branch_ref), encode_kept_holdings(kept));
  // A record with the dump's dates is what tells the next import that the
  // holdings are complete.
  if (keeps_walk && !continued.record_path.empty()) {
    add_file(&stream, continued.record_path, continued.record);
    if (!continued.authors_path.empty() && !continued.authors.empty())
      add_file(&stream, continued.authors_path, continued.authors);
    else if (!continued.authors_path.empty())
      stream += "D " + fast_import_path(continued.authors_path) + "\n";
  }
  stream += '\n';
  git_invocation what;
  what.args = git_args_in(root, {"fast-import", "--quiet"});
  what.input = &stream;
  return run_git(what, failure);
}
