/*
 * Checks a store the dump was read into before anything is written, and builds the plan of the
 * history an import would commit. refuse_incomplete_dump and gather_upload_bytes run once the dump
 * is loaded: the first can stop a dump that looks cut short, the second hands the upload bytes to
 * the planning settings. open_prepared_target then opens the repository, or only looks at it.
 * plan_prepared_import is called next on the same prepared_import: it reads what a continued
 * branch holds, builds the plan and checks the page paths the plan writes. A preparing value is
 * passed to both steps, so the import and its dry run meet the same refusals.
 */
#include "mw_import/import_preparation.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <unordered_set>
#include <vector>

#include "mw_files/upload_folder.h"
#include "mw_plan/directory_census.h"
#include "mw_plan/title_shard.h"
#include "mw_reader/read_dump.h"
#include "mw_repo/target_opening.h"
#include "mw_store/store.h"

int refuse_incomplete_dump(const mw_store_t &store, const dump_reading &reading,
                           const mw_export_settings &settings, mw_failure *failure) {
  // allow_incomplete skips every check below, the ending warnings included.
  if (settings.allow_incomplete) return 0;
  std::string why;
  const std::vector<std::string> ending = mw_dump_ending_warnings(reading, store);
  // Only the first ending warning goes into the message; the rest are not named.
  if (!ending.empty()) why = ending.front();
  // The missing-text count runs only when no ending warning was found, the dump is not an XML
  // export and it has no completion time. Example: 3 revisions, one with text at hand, give "the
  // texts of 2 revision(s) are not in it".
  if (why.empty() && !reading.xml_export && store.dump_timestamp[0] == '\0') {
    uint64_t missing = 0;
    for (const mw_revision_t &rev : store.revisions)
      if (!mw_store_has_revision_text(&store, rev)) ++missing;
    if (missing != 0)
      why = "no 'Dump completed' line, and the texts of " + std::to_string(missing) +
            " revision(s) are not in it";
  }
  if (why.empty()) return 0;
  *failure = failure_of_message(
      reading.path + " looks incomplete (" + why +
      "): import the whole dump, or give --allow-incomplete to import it as it is (a later "
      "dump that holds the missing texts fills them in)");
  return -1;
}

namespace {

// The versions with no bytes at hand in an export that carries the bytes
// of others: an export written without them for some files, or cut short.
void add_versions_without_contents(const mw_store_t &store, const std::vector<upload_bytes> &bytes,
                                   std::vector<upload_problem> *problems) {
  // told marks the positions that already have a problem, so a version is not reported a second
  // time as having no contents.
  std::vector<bool> told(bytes.size(), false);
  for (const upload_problem &problem : *problems) told[problem.position] = true;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A version with a path has its bytes at hand.
    if (!bytes[i].path.empty() || told[i]) continue;
    upload_problem problem;
    problem.position = i;
    problem.shown = mw_store_upload_shown(store, store.uploads[i]);
    problem.why =
        "the export does not carry its contents (--files DIR reads them from the "
        "upload folder)";
    problems->push_back(std::move(problem));
  }
  // Appended problems come after the earlier ones; sorting by position puts them back in store
  // order, and stable_sort keeps two problems of one position in the order they were found.
  std::stable_sort(
      problems->begin(), problems->end(),
      [](const upload_problem &a, const upload_problem &b) { return a.position < b.position; });
}

std::string problem_line(const upload_problem &problem) {
  return problem.shown + ": " + problem.why;
}

}  // namespace

int gather_upload_bytes(mw_store_t *store, mw_export_settings *settings, mw_export_report *report,
                        mw_failure *failure) {
  if (!settings->takes_uploads) return 0;
  plan_settings &planning = settings->planning;
  const bool from_folder = !settings->upload_folder.empty();
  // With no folder and no contents in the export, planning.upload_files is left unset.
  if (!from_folder && store->upload_contents.empty()) return 0;
  std::vector<upload_bytes> bytes;
  std::vector<upload_problem> problems;
  if (from_folder) {
    upload_check check;
    *failure = check_upload_folder(*store, settings->upload_folder, &check);
    // check_upload_folder reports through the failure value it returns, so a failed check returns
    // before its problems are looked at.
    if (failure->failed()) return -1;
    bytes = std::move(check.bytes);
    problems = std::move(check.problems);
  } else {
    if (mw_store_upload_bytes(store, &bytes, &problems) != 0) {
      *failure = failure_of_errno(mw_failure::kind::write_file, store->text_path, errno);
      return -1;
    }
    add_versions_without_contents(*store, bytes, &problems);
  }
  // Only the versions the history would commit matter: a hidden version's
  // missing bytes are no loss.
  std::erase_if(problems, [&](const upload_problem &problem) {
    return !plan_takes_upload(store->uploads[problem.position], planning);
  });
  // Example: two missing versions without a folder give "2 uploaded file versions are not in the
  // export as it says: X: why; Y: why. Nothing was written: ...". Past kNamedUploadProblems the
  // rest are only counted ("; and N more").
  if (!problems.empty() && !settings->allow_missing_files) {
    std::string text =
        std::to_string(problems.size()) +
        (problems.size() == 1 ? " uploaded file version is" : " uploaded file versions are") +
        (from_folder ? " missing from " + settings->upload_folder + " or not as the dump says"
                     : " not in the export as it says") +
        ": ";
    for (size_t i = 0; i < problems.size() && i < kNamedUploadProblems; ++i)
      text += (i == 0 ? "" : "; ") + problem_line(problems[i]);
    if (problems.size() > kNamedUploadProblems)
      text += "; and " + std::to_string(problems.size() - kNamedUploadProblems) + " more";
    text +=
        ". Nothing was written: restore them, or give --allow-missing-files to import the "
        "other versions without them";
    *failure = failure_of_message(std::move(text));
    return -1;
  }
  // The report keeps the full count but names at most kNamedUploadProblems of the problems.
  if (report != nullptr) {
    report->upload_bytes_at_hand = true;
    report->upload_problems = problems.size();
    for (size_t i = 0; i < problems.size() && i < kNamedUploadProblems; ++i)
      report->upload_problems_named.push_back(problem_line(problems[i]));
  }
  // The bytes are moved into a shared const vector that the plan's settings hold.
  planning.upload_files = std::make_shared<const std::vector<upload_bytes>>(std::move(bytes));
  return 0;
}

int refuse_unavailable_layout(page_layout layout, mw_failure *failure) {
  // Only the sharded layout needs the title hash; every other layout passes without asking.
  if (layout != page_layout::sharded || title_hash_available()) return 0;
  *failure =
      failure_of_message("The sharded layout needs MD5, which the crypto library refuses here");
  return -1;
}

int open_prepared_target(const char *root, const mw_export_settings &settings, preparing how,
                         prepared_import *out, mw_failure *failure) {
  if (refuse_unavailable_layout(settings.planning.layout, failure) != 0) return -1;
  target_request request;
  request.branch = settings.branch;
  // Only the command engine needs a work tree.
  request.needs_work_tree = settings.engine == mw_engine::commands;
  // to_write may make the repository; to_look leaves the root as it is and sets new_repository
  // when it is no repository.
  if (how == preparing::to_write) return open_import_target(root, request, &out->target, failure);
  return look_at_import_target(root, request, &out->target, &out->new_repository, failure);
}

int plan_prepared_import(const mw_store_t &store, const mw_export_settings &settings, preparing how,
                         const import_observer &watch, mw_export_report *report,
                         prepared_import *out, mw_failure *failure) {
  const import_target &target = out->target;
  plan_settings planning = settings.planning;
  // A continuation is read only from an existing repository. Its holdings, addresses and names are
  // given to the plan, so that the plan can work from what the branch already holds.
  if (settings.continues_branch && !out->new_repository) {
    if (prepare_continuation(target.root, target.branch_ref, store, settings, &out->continued,
                             failure) != 0)
      return -1;
    planning.holdings = out->continued.holdings;
    planning.addresses = out->continued.addresses;
    planning.names = out->continued.names;
  }
  // planning is a copy, so settings stays as the caller gave it.
  out->plan = std::make_unique<history_plan>(store, std::move(planning));
  const history_plan &plan = *out->plan;
  if (report != nullptr) {
    report_plan(plan, report);
    report->warnings.insert(report->warnings.end(), out->continued.warnings.begin(),
                            out->continued.warnings.end());
  }
  // The page paths are computed once and used for the fullest directory, the notes refusal and the
  // check of the target.
  const std::unordered_set<std::string> paths = plan.page_paths();
  if (watch.on_fullest_directory != nullptr && !paths.empty()) {
    const fullest_directory fullest = find_fullest_directory(paths);
    watch.on_fullest_directory(watch.context, fullest.directory.c_str(), fullest.files);
  }
  // Up to date only when a continuation was read and the plan has no commits. Returning here skips
  // the notes and page-file checks, so an up-to-date branch is not refused for local changes.
  if (out->continued.holdings != nullptr && plan.commits() == 0) {
    out->up_to_date = true;
    if (report != nullptr) report->up_to_date = true;
    return 0;
  }
  // A new repository has no branch, notes or page files to check.
  if (out->new_repository) return 0;
  if (settings.continues_branch && !settings.append_everything &&
      refuse_branch_without_notes(target.root, target.branch_ref, out->continued, paths, failure) !=
          0)
    return -1;
  // to_write checks the page files through the open target; to_look only looks at the paths.
  if (how == preparing::to_write) return check_import_target(paths, &out->target, failure);
  return look_at_page_paths(paths, target, failure);
}
