/*
 * Writes one commit onto the notes ref by feeding git fast-import a stream built in memory. The
 * commit's parent is the notes ref's current commit, and its only change replaces the branch's
 * kept holdings file with the base holdings plus the plan's seen-hidden marks.
 */
#include "mw_repo/seen_hidden_record.h"

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/kept_holdings.h"

namespace {

// fast-import's data command: the byte count, exactly that many bytes, then a line feed.
void add_data(std::string *stream, const std::string &bytes) {
  *stream += "data " + std::to_string(bytes.size()) + "\n";
  *stream += bytes;
  *stream += '\n';
}

}  // namespace

int keep_seen_hidden_marks(const char *root, const std::string &branch_ref,
                           const continuation &continued, const history_plan &plan,
                           mw_failure *failure) {
  // With no seen-hidden marks, no base holdings, no holdings path or no head there is nothing to
  // write, and the answer is 0.
  if (plan.seen_hidden_marks().empty() || continued.holdings_base == nullptr ||
      continued.holdings_path.empty() || continued.head.empty())
    return 0;
  std::string notes;
  if (git_resolve_ref(root, kNotesRef, &notes, failure) != 0) return -1;
  // No notes commit yet: nothing to write on, so nothing is written.
  if (notes.empty()) return 0;
  const branch_holdings &base = *continued.holdings_base;
  kept_holdings kept;
  kept.head = continued.head;
  kept.notes_parent = notes;
  kept.revisions = base.revisions;
  kept.revision_pages = base.revision_pages;
  kept.marks.insert(base.marks.begin(), base.marks.end());
  // The plan's marks are added after the base ones, so for a revision in both, the plan's mark
  // wins.
  for (const auto &[rev, mark] : plan.seen_hidden_marks()) kept.marks[rev] = mark;
  for (const auto &[page, held] : base.pages) kept.page_paths.emplace(page, held.path);

  std::string stream = "commit " + std::string(kNotesRef) + "\n";
  stream += "committer " + std::string(kImporterName) + " <" + kImporterEmail + "> " +
            std::to_string(plan.closing_date()) + " +0000\n";
  add_data(&stream, kNotesMessage);
  // "from" makes the current notes commit the parent, so the notes history goes on from it.
  stream += "from " + notes + "\n";
  stream += "M 100644 inline " + fast_import_path(kept_holdings_path(branch_ref)) + "\n";
  add_data(&stream, encode_kept_holdings(kept));
  // A blank line closes the commit command.
  stream += '\n';
  git_invocation what;
  what.args = git_args_in(root, {"fast-import", "--quiet"});
  what.input = &stream;
  return run_git(what, failure);
}
