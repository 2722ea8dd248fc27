#include "mw_repo/continuation.h"

#include <fcntl.h>

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_steps.h"
#include "mw_plan/export_settings.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/import_record.h"
#include "mw_plan/kept_holdings.h"
#include "mw_repo/holdings_reader.h"
#include "mw_repo/import_record_reader.h"
#include "mw_repo/kept_holdings_reader.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

int prepare_continuation(const char *root, const std::string &branch_ref, const mw_store_t &store,
                         const mw_export_settings &settings, continuation *out,
                         mw_failure *failure) {
  out->record_path = import_record_path(branch_ref);
  out->record = import_record_of(store.wiki_name, settings.planning);
  out->addresses = settings.planning.addresses;
  out->names = settings.planning.names;
  out->holdings_path = kept_holdings_path(branch_ref);
  std::string head, notes;
  if (git_resolve_ref(root, branch_ref, &head, failure) != 0 ||
      git_resolve_ref(root, kNotesRef, &notes, failure) != 0)
    return -1;
  if (head.empty() || notes.empty()) {
    out->holdings_base = std::make_shared<branch_holdings>();
    return 0;
  }
  const std::string recorded = read_import_record(root, branch_ref);
  plan_settings recorded_rules = settings.planning;
  if (!settings.addresses_chosen) recorded_rules.addresses = recorded_address_rule(recorded);
  if (!settings.names_chosen) recorded_rules.names = recorded_name_rule(recorded);
  if (recorded_rules.addresses != out->addresses || recorded_rules.names != out->names) {
    out->addresses = recorded_rules.addresses;
    out->names = recorded_rules.names;
    out->record = import_record_of(store.wiki_name, recorded_rules);
  }
  const std::string difference = record_difference(recorded, out->record);
  if (!difference.empty() && !settings.force) {
    *failure = failure_printf(
        "Cannot import into %s: %s; %s, or give --force", root, difference.c_str(),
        is_other_wiki(recorded, out->record) ? "import it into another repository or branch"
                                             : "use the options it was imported with");
    return -1;
  }
  if (settings.append_everything) return 0;
  auto holdings = std::make_shared<branch_holdings>();
  // What the last import kept, when it still describes the branch; the
  // whole history otherwise.
  const std::string &extension = settings.planning.extension;
  const int kept =
      read_kept_holdings(root, branch_ref, head, notes, extension, holdings.get(), failure);
  if (kept < 0) return -1;
  std::vector<std::string> ignored;
  if (kept == 0 &&
      read_branch_holdings(root, head, extension, holdings.get(), &ignored, failure) != 0)
    return -1;
  if (!ignored.empty()) {
    std::string named;
    for (size_t i = 0; i < ignored.size() && i < 10; ++i)
      named += (i == 0 ? "" : ", ") + ignored[i].substr(0, 12);
    if (ignored.size() > 10) named += ", ...";
    out->warnings.push_back(
        "notes on " + std::to_string(ignored.size()) + " commit(s) no import made were ignored (" +
        named + "): such a commit changed more than one file, or a file that is no page file");
  }
  out->holdings_base = holdings;
  if (!holdings->revisions.empty()) out->holdings = std::move(holdings);
  return 0;
}

int look_up_continuation(const char *root, const mw_store_t &store,
                         const mw_export_settings &settings, continuation *out,
                         mw_failure *failure) {
  if (!settings.continues_branch || settings.append_everything) return 0;
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() || git_repository_kind(root, fd.get()) == repository_kind::none) return 0;
  std::string current;
  mw_failure ignored;
  if (git_current_branch(root, &current, &ignored) != 0) current.clear();
  const std::string branch = settings.branch.empty() ? current : "refs/heads/" + settings.branch;
  if (branch.empty()) return 0;
  return prepare_continuation(root, branch, store, settings, out, failure);
}
