/*
 * Prepares an import that continues a branch earlier imports wrote. prepare_continuation first
 * fills out with this import's record, paths and rules. When the branch and the notes ref both
 * resolve, it reads the recorded record, takes its address and name rules unless the settings
 * chose them, and refuses a differing or older dump unless forced. It then reads what the branch
 * holds, completes an older build's notes when needed, and refuses a dump lacking revisions or
 * uploads the branch holds. refuse_branch_without_notes takes the filled continuation and refuses
 * a branch that holds page files with neither holdings nor a record.
 */
#include "mw_repo/continuation.h"

#include <algorithm>
#include <unordered_map>

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_steps.h"
#include "mw_plan/export_settings.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/import_record.h"
#include "mw_plan/kept_holdings.h"
#include "mw_plan/lacking_revisions.h"
#include "mw_plan/recorded_authors.h"
#include "mw_repo/holdings_reader.h"
#include "mw_repo/import_record_reader.h"
#include "mw_repo/kept_holdings_reader.h"
#include "mw_repo/older_notes.h"
#include "mw_repo/repository_view.h"
#include "mw_store/store.h"
#include "platform/platform.h"

int prepare_continuation(const char *root, const std::string &branch_ref, const mw_store_t &store,
                         const mw_export_settings &settings, continuation *out,
                         mw_failure *failure) {
  // These are set before any git call, so a branch without commits or notes still gets its paths,
  // record and rules.
  out->record_path = import_record_path(branch_ref);
  const dump_dates dates = dump_dates_of(store);
  out->record = import_record_of(store.wiki_name, settings.planning, dates);
  out->authors_path = recorded_authors_path(branch_ref);
  out->authors = encode_authors(settings.planning.authors);
  out->addresses = settings.planning.addresses;
  out->names = settings.planning.names;
  out->holdings_path = kept_holdings_path(branch_ref);
  std::string head, notes;
  if (git_resolve_ref(root, branch_ref, &head, failure) != 0 ||
      git_resolve_ref(root, kNotesRef, &notes, failure) != 0)
    return -1;
  out->head = head;
  // holdings_base becomes empty holdings while holdings stays null, so everything is appended and
  // recorded stays false.
  if (head.empty() || notes.empty()) {
    out->holdings_base = std::make_shared<branch_holdings>();
    return 0;
  }
  const std::string recorded = read_import_record(root, branch_ref);
  out->recorded = !recorded.empty();
  plan_settings recorded_rules = settings.planning;
  // Rules the user did not choose come from the record, so the history keeps being written as
  // before. The record is rebuilt with them so that record_difference compares like with like.
  if (!settings.addresses_chosen) recorded_rules.addresses = recorded_address_rule(recorded);
  if (!settings.names_chosen) recorded_rules.names = recorded_name_rule(recorded);
  if (recorded_rules.addresses != out->addresses || recorded_rules.names != out->names) {
    out->addresses = recorded_rules.addresses;
    out->names = recorded_rules.names;
    out->record = import_record_of(store.wiki_name, recorded_rules, dates);
  }
  const std::string difference = record_difference(recorded, out->record);
  if (!difference.empty() && !settings.force) {
    *failure = failure_printf(
        "Cannot import into %s: %s; %s, or give --force", root, difference.c_str(),
        is_other_wiki(recorded, out->record) ? "import it into another repository or branch"
                                             : "use the options it was imported with");
    return -1;
  }
  const std::string older = older_dump_difference(recorded, out->record);
  if (!older.empty() && !settings.force) {
    *failure = failure_printf(
        "Cannot import into %s: this dump is older than the one it holds: %s; importing it would "
        "undo what the wiki did since (pages renamed, deleted or created would go back): import "
        "a newer dump, or give --force",
        root, older.c_str());
    return -1;
  }
  // Returns with holdings and holdings_base left null: nothing the branch holds is read.
  if (settings.append_everything) return 0;
  auto holdings = std::make_shared<branch_holdings>();
  // What the last import kept, when it still describes the branch; the
  // whole history otherwise.
  const std::string &extension = settings.planning.extension;
  // A negative result is a failure. 0 means no kept holdings describe the branch, so the noted
  // commits are walked; only that walk fills ignored.
  const int kept =
      read_kept_holdings(root, branch_ref, head, notes, extension, holdings.get(), failure);
  if (kept < 0) return -1;
  std::vector<std::string> ignored;
  if (kept == 0 &&
      read_branch_holdings(root, head, extension, holdings.get(), &ignored, failure) != 0)
    return -1;
  // The first import of this build into a branch an older one wrote
  // works out what its notes leave unsaid; the holdings it writes keep it.
  if (record_predates_full_notes(recorded)) {
    // The older notes are completed with the rules the history was written with (recorded_rules
    // and the record's hidden flag), not this import's.
    if (complete_older_notes(root, head, store, recorded_rules, record_includes_hidden(recorded),
                             holdings.get(), failure) != 0)
      return -1;
    // A record without the dump's dates would have the next import walk
    // again; one that differs otherwise (--force) is no import's to keep.
    out->older_notes_completed = difference.empty() && !record_predates_full_notes(out->record);
  }
  if (!ignored.empty()) {
    std::string named;
    // At most ten commit ids are named, each cut to 12 characters; with 12 ignored commits the
    // count reads 12 and the list ends ", ...".
    for (size_t i = 0; i < ignored.size() && i < 10; ++i)
      named += (i == 0 ? "" : ", ") + ignored[i].substr(0, 12);
    if (ignored.size() > 10) named += ", ...";
    out->warnings.push_back(
        "notes on " + std::to_string(ignored.size()) + " commit(s) no import made were ignored (" +
        named + "): such a commit changed more than one file, or a file that is no page file");
  }
  // With --force both checks are skipped. Revisions are checked before uploads, so at most one
  // refusal is given.
  if (!settings.force) {
    const lacking_revision lacking = find_lacking_revision(store, *holdings);
    if (lacking.count != 0) {
      *failure = failure_printf(
          "Cannot import into %s: this dump lacks %llu revision(s) it holds of pages the dump "
          "still has, newer than any the dump has of them (revision %u of page %u, %s); %s; an "
          "older or cut dump would take such pages back: import a whole, newer dump, or give "
          "--force to import this one all the same",
          root, static_cast<unsigned long long>(lacking.count), lacking.revision, lacking.page,
          lacking.title.c_str(), newest_revisions_compared(recorded, out->record).c_str());
      return -1;
    }
    const lacking_upload lacking_file = find_lacking_upload(store, *holdings);
    if (lacking_file.count != 0) {
      *failure = failure_printf(
          "Cannot import into %s: this dump lacks %llu upload version(s) it holds of files the "
          "dump still has, newer than any the dump has of them (%s); an older or cut dump would "
          "take such files back: import a whole, newer dump, or give --force to import this one "
          "all the same",
          root, static_cast<unsigned long long>(lacking_file.count), lacking_file.version.c_str());
      return -1;
    }
  }
  // holdings_base is set even when empty; holdings only when the branch holds a revision or an
  // upload, leaving refuse_branch_without_notes to look at the tree otherwise.
  out->holdings_base = holdings;
  if (!holdings->revisions.empty() || !holdings->uploads.empty())
    out->holdings = std::move(holdings);
  return 0;
}

int refuse_branch_without_notes(const char *root, const std::string &branch_ref,
                                const continuation &continued,
                                const std::unordered_set<std::string> &page_paths,
                                mw_failure *failure) {
  // Only a branch with commits, no holdings and no record goes on to be checked.
  if (continued.head.empty() || continued.holdings != nullptr || continued.recorded) return 0;
  std::unordered_map<std::string, tree_entry> tree;
  if (list_tree(root, continued.head, &tree, failure) != 0) return -1;
  std::vector<std::string> held;
  for (const std::string &path : page_paths)
    if (tree.count(path) != 0) held.push_back(path);
  if (held.empty()) return 0;
  // page_paths is unordered; sorting makes the named path the smallest, so the message is the same
  // every run.
  std::sort(held.begin(), held.end());
  std::string named = held[0];
  if (held.size() > 1) named += " and " + std::to_string(held.size() - 1) + " more";
  // kHeads is 11, the length of "refs/heads/" without its terminator: "refs/heads/main" is named
  // "main", and any other ref is named whole.
  constexpr size_t kHeads = sizeof "refs/heads/" - 1;
  const std::string branch =
      branch_ref.compare(0, kHeads, "refs/heads/") == 0 ? branch_ref.substr(kHeads) : branch_ref;
  *failure = failure_printf(
      "Cannot import into %s: branch %s holds this wiki's page files (%s) but none of the notes "
      "on %s that say which revisions it holds, so every revision would be appended again; a "
      "clone lacks them until they are fetched: git fetch origin '%s:%s'; or give --no-skip to "
      "append every revision all the same",
      root, branch.c_str(), named.c_str(), kNotesRef, kNotesRef, kNotesRef);
  return -1;
}
