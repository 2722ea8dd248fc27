/*
 * Checks a repository against what an import of the dump would leave in it. verify_history reads
 * the import record to settle the settings and refuses a different wiki. It replays the plan
 * through final_files, which keeps the last content of each page and upload file. It then lists
 * the tree of the checked commit and compares page texts, upload bytes, uncommitted changes (only
 * where the branch is checked out), and notes for every revision and upload version. Each
 * difference goes through note, which counts all of them and keeps their text up to
 * settings.differences_kept. -1 means git or a read failed; differences are part of the result.
 */
#include "mw_repo/verify.h"

#include <fcntl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "mw_git/commit_writer.h"
#include "mw_git/fast_import_stream.h"
#include "mw_git/git_steps.h"
#include "mw_git/upload_reading.h"
#include "mw_plan/git_names.h"
#include "mw_repo/holdings_reader.h"
#include "mw_repo/import_record_reader.h"
#include "mw_repo/repository_view.h"
#include "mw_repo/uncommitted_changes.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

namespace {

// What the history leaves in one page file.
struct planned_file {
  const mw_revision_t *text_from = nullptr;  // null: an empty file
  std::string title;
  uint32_t page_id = 0;
};

// What the history leaves in one uploaded file: its last version.
struct planned_upload_file {
  const mw_upload_t *upload = nullptr;
  const upload_bytes *source = nullptr;
};

// A writer that keeps, for every page file, its last commit's content.
class final_files final : public commit_writer {
 public:
  // The store is held by reference and must outlive the writer.
  explicit final_files(const mw_store_t &store) : store_(store) {}
  int begin(history_plan &) override { return 0; }
  // A later commit to the same path replaces the earlier entry, so each map ends with the last
  // content committed to each path.
  int write(const planned_commit &commit) override {
    // A commit that leaves the file as it was says nothing of its content.
    if (!commit.writes_file) return 0;
    // Uploaded files are no page files; they are checked on their own.
    if (commit.upload != nullptr) {
      uploads[commit.path] = {commit.upload, commit.upload_source};
      // The key is recorded for every upload commit, including versions a later commit replaces,
      // so check_upload_notes looks for a note of each.
      upload_versions.push_back(upload_version_key(store_, *commit.upload));
      return 0;
    }
    planned_file &file = files[commit.path];
    file.text_from = commit.text_from;
    file.title = commit.title;
    file.page_id = commit.page_id;
    return 0;
  }
  int finish() override { return 0; }
  std::map<std::string, planned_file> files;  // sorted: differences in path order
  std::map<std::string, planned_upload_file> uploads;
  std::vector<std::string> upload_versions;  // every upload commit's, in commit order

 private:
  const mw_store_t &store_;
};

struct digest_context_free {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// The id git gives a blob of the version's bytes, in the repository's
// hash (that of its tree's ids): hashed as they are read, never held
// whole. 0, or -1 when they cannot be read or hashed.
int blob_id_of(const upload_bytes &where, bool sha256, std::string *id, mw_failure *failure) {
  // The header uses where.size, so a source whose blocks add up to another length gives a
  // different id and is reported as differing.
  std::unique_ptr<EVP_MD_CTX, digest_context_free> context(EVP_MD_CTX_new());
  const std::string header = "blob " + std::to_string(where.size) + std::string(1, '\0');
  if (context == nullptr ||
      EVP_DigestInit_ex(context.get(), sha256 ? EVP_sha256() : EVP_sha1(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), header.data(), header.size()) != 1) {
    *failure = failure_of_message("The crypto library refused to hash an uploaded file");
    return -1;
  }
  // Uses the same 0 or -1 convention as the rest of the function.
  const auto hash = [&](std::string_view block) {
    if (EVP_DigestUpdate(context.get(), block.data(), block.size()) == 1) return 0;
    *failure = failure_of_message("The crypto library refused to hash an uploaded file");
    return -1;
  };
  if (read_upload_blocks(where, hash, failure) != 0) return -1;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1) {
    *failure = failure_of_message("The crypto library refused to hash an uploaded file");
    return -1;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  id->clear();
  for (unsigned int i = 0; i < size; ++i) {
    *id += kHex[digest[i] >> 4];
    *id += kHex[digest[i] & 15];
  }
  return 0;
}

// Every difference is counted; only the first kept have their text stored. With kept 0,
// differences are only counted.
void note(verify_result *result, size_t kept, std::string difference) {
  ++result->difference_count;
  if (result->differences.size() < kept) result->differences.push_back(std::move(difference));
}

std::string what_it_should_hold(const planned_file &file) {
  if (file.text_from == nullptr) return "it should be empty (page \"" + file.title + "\")";
  return "it should hold revision " + std::to_string(file.text_from->rev_id) + " of \"" +
         file.title + "\"";
}

bool regular_file(const tree_entry &entry) {
  return entry.type == "blob" && (entry.mode == "100644" || entry.mode == "100755");
}

// "Talk:Foo" for the namespace and title of a page.
std::string full_title(int32_t namespace_id, const std::string &title) {
  // Namespace 0 has no prefix; any other gets namespace_directory's name and a colon, as in
  // "Talk:Foo".
  return namespace_id == 0 ? title : namespace_directory(namespace_id) + ":" + title;
}

// Portable names give their titles back: every planned file must read as
// its page's title, and every other page file of the tree as a page of the
// history (one whose texts are all hidden has no planned file), or it is
// no file an import of this dump leaves.
void check_portable_names(const history_plan &plan, const final_files &planned,
                          const std::unordered_map<std::string, tree_entry> &tree,
                          const verify_settings &settings, verify_result *result) {
  const plan_settings &planning = plan.settings();
  std::unordered_set<std::string> titles;
  for (const mw_page_t &page : plan.store().pages)
    if (plan.includes(page)) titles.insert(full_title(page.namespace_id, page.title));
  auto read_title = [&](const std::string &path, std::string *title) {
    int32_t namespace_id = 0;
    std::string read;
    // A path that is not a portable name gives false, and the caller reports it.
    if (!title_of_portable_path(path, planning.layout, planning.extension, &namespace_id, &read))
      return false;
    *title = full_title(namespace_id, read);
    return true;
  };
  for (const auto &[path, file] : planned.files) {
    const mw_page_t *page = mw_store_get_page(&plan.store(), file.page_id);
    // A page the store does not have falls back to the title the commit carried.
    const std::string expected =
        page != nullptr ? full_title(page->namespace_id, page->title) : file.title;
    std::string title;
    if (read_title(path, &title) && title == expected) continue;
    std::string difference = path;
    difference += ": its name does not read as the title of its page \"";
    difference += expected;
    difference += '"';
    note(result, settings.differences_kept, std::move(difference));
  }
  std::vector<const std::string *> others;
  // These are the regular files of the tree, not written by the plan, whose names look like page
  // files by extension.
  for (const auto &entry : tree)
    if (planned.files.count(entry.first) == 0 && regular_file(entry.second) &&
        names_page_file(entry.first, planning.extension))
      others.push_back(&entry.first);
  // The tree is an unordered map, so the list is sorted to report differences in path order.
  std::sort(others.begin(), others.end(), [](auto *a, auto *b) { return *a < *b; });
  for (const std::string *path : others) {
    std::string title;
    if (!read_title(*path, &title))
      note(result, settings.differences_kept, *path + ": names no page (not a portable name)");
    else if (titles.count(title) == 0)
      note(result, settings.differences_kept,
           *path + ": names the page \"" + title + "\", which the dump does not have");
  }
}

int check_files(const history_plan &plan, const char *root, const final_files &planned,
                const std::unordered_map<std::string, tree_entry> &tree,
                const verify_settings &settings, verify_result *result, mw_failure *failure) {
  const mw_store_t &store = plan.store();
  // Name checks apply only under portable names, the only rule whose paths are read back into
  // titles.
  if (plan.settings().names == name_rule::portable)
    check_portable_names(plan, planned, tree, settings, result);
  std::vector<std::string> ids;
  // present runs in step with ids, so index i of the read_objects callback names both the blob and
  // its planned file.
  std::vector<const std::pair<const std::string, planned_file> *> present;
  for (const auto &entry : planned.files) {
    ++result->files;
    auto found = tree.find(entry.first);
    if (found == tree.end()) {
      note(result, settings.differences_kept,
           entry.first + ": missing; " + what_it_should_hold(entry.second));
    } else if (!regular_file(found->second)) {
      note(result, settings.differences_kept,
           entry.first + ": not a regular file (" + found->second.type + " " + found->second.mode +
               "); " + what_it_should_hold(entry.second));
    } else {
      ids.push_back(found->second.id);
      present.push_back(&entry);
    }
  }
  return read_objects(
      root, ids,
      [&](size_t i, bool found, std::string_view content) {
        const planned_file &file = present[i]->second;
        uint64_t len = 0;
        text_buffer text;
        if (file.text_from != nullptr)
          text = mw_store_read_revision_text(&store, *file.text_from, &len);
        // A file with no revision is expected empty, so an empty blob matches it.
        const std::string_view expected(text ? text.get() : "", text ? len : 0);
        if (found && content == expected) {
          ++result->matching_files;
          return;
        }
        note(result, settings.differences_kept,
             present[i]->first + ": the text differs; " + what_it_should_hold(file));
      },
      failure);
}

std::string upload_should_hold(const mw_store_t &store, const planned_upload_file &file) {
  return std::string("it should hold the version of ") +
         mw_store_upload_timestamp(&store, *file.upload).text +
         " of File:" + mw_store_upload_name(&store, *file.upload);
}

// Every uploaded file the history leaves, with the bytes of its last
// version.
int check_upload_files(const history_plan &plan, const final_files &planned,
                       const std::unordered_map<std::string, tree_entry> &tree,
                       const verify_settings &settings, verify_result *result,
                       mw_failure *failure) {
  const mw_store_t &store = plan.store();
  for (const auto &[path, file] : planned.uploads) {
    ++result->upload_files;
    auto found = tree.find(path);
    if (found == tree.end()) {
      note(result, settings.differences_kept,
           path + ": missing; " + upload_should_hold(store, file));
      continue;
    }
    if (!regular_file(found->second)) {
      note(result, settings.differences_kept,
           path + ": not a regular file (" + found->second.type + " " + found->second.mode + "); " +
               upload_should_hold(store, file));
      continue;
    }
    std::string id;
    // The length of the tree's id tells the hash: 64 hex digits means SHA-256.
    if (blob_id_of(*file.source, found->second.id.size() == 64, &id, failure) != 0) return -1;
    if (id == found->second.id) {
      ++result->matching_upload_files;
      continue;
    }
    note(result, settings.differences_kept,
         path + ": the bytes differ; " + upload_should_hold(store, file));
  }
  return 0;
}

// A noted commit on the branch for every upload version the history
// commits.
int check_upload_notes(const char *root, const final_files &planned,
                       const verify_settings &settings, verify_result *result,
                       mw_failure *failure) {
  // Skipped when the history has no upload versions or the repository has no notes;
  // check_revisions must run first, since it sets result->notes.
  if (planned.upload_versions.empty() || !result->notes) return 0;
  std::unordered_set<std::string> noted;
  // With no commit to read, noted stays empty and every version is reported as missing.
  if (!result->commit.empty() &&
      noted_uploads(root, kNotesRef, result->commit, &noted, failure) != 0)
    return -1;
  for (const std::string &key : planned.upload_versions) {
    ++result->uploads;
    if (noted.count(key) != 0) {
      ++result->noted_uploads;
      continue;
    }
    note(result, settings.differences_kept,
         "upload version " + key + " has no commit noted on " + kNotesRef);
  }
  return 0;
}

// The lines of a note that say more than which revision and page it is
// ("mediawiki-minor: 1", "mediawiki-redirect: T"), in their order, joined
// by "; ".
std::string note_details(std::string_view note) {
  // For example, "mediawiki-minor: 1\nx: y\nmediawiki-redirect: T" gives "mediawiki-minor: 1;
  // mediawiki-redirect: T".
  std::string details;
  while (!note.empty()) {
    size_t end = note.find('\n');
    std::string_view line = note.substr(0, end);
    if (line.starts_with("mediawiki-minor: ") || line.starts_with("mediawiki-redirect: "))
      details += (details.empty() ? "" : "; ") + std::string(line);
    if (end == std::string_view::npos) break;
    note.remove_prefix(end + 1);
  }
  return details;
}

int check_revisions(const char *root, const history_plan &plan, const verify_settings &settings,
                    verify_result *result, mw_failure *failure) {
  std::string notes_commit;
  if (git_resolve_ref(root, kNotesRef, &notes_commit, failure) != 0) return -1;
  // check_upload_notes reads this afterwards.
  result->notes = !notes_commit.empty();
  if (!result->notes) {
    // Without them nothing shows which revisions the branch holds: a clone
    // that did not fetch them looks complete and is not.
    if (plan.revision_commits() != 0 || plan.upload_commits() != 0)
      note(result, settings.differences_kept,
           "the repository has no notes on " + std::string(kNotesRef) + ", so no revision " +
               "could be found; a clone gets them with git fetch origin '" + kNotesRef + ":" +
               kNotesRef + "'");
    return 0;
  }
  std::unordered_map<uint32_t, std::string> noted;
  if (!result->commit.empty() &&
      noted_revisions(root, kNotesRef, result->commit, &noted, failure) != 0)
    return -1;
  // Notes written before there were such lines have none at all; they are
  // told apart from notes that lack one.
  bool detailed = false;
  // If any note has a minor or redirect line, the notes are taken as detailed, and every note is
  // then compared with the dump.
  for (const auto &entry : noted)
    if (!note_details(entry.second).empty()) detailed = true;
  const mw_store_t &store = plan.store();
  for (size_t i = 0; i < plan.revision_commits(); ++i) {
    const mw_revision_t &rev = plan.revision_of_commit(i);
    ++result->revisions;
    const std::string expected = note_details(plan.revision_note(rev));
    // Set when the dump would give details but no note in the repository has any; nothing is
    // counted as different then.
    if (!expected.empty() && !detailed) result->notes_without_details = true;
    auto found = noted.find(rev.rev_id);
    if (found != noted.end()) {
      ++result->noted_revisions;
      const std::string details = note_details(found->second);
      if (detailed && details != expected)
        note(result, settings.differences_kept,
             "revision " + std::to_string(rev.rev_id) + ": its note says " +
                 (details.empty() ? std::string("nothing of a minor edit or a redirect")
                                  : "\"" + details + "\"") +
                 ", the dump " +
                 (expected.empty() ? std::string("neither a minor edit nor a redirect")
                                   : "\"" + expected + "\""));
      continue;
    }
    const mw_page_t *page = mw_store_get_page(&store, rev.page_id);
    note(result, settings.differences_kept,
         "revision " + std::to_string(rev.rev_id) + " of \"" +
             (page != nullptr ? page->title : "?") + "\" has no commit noted on " + kNotesRef);
  }
  return 0;
}

// For example, namespaces {14, 0} give "namespaces 0,14", and one author gives ", an authors file
// of 1 user".
std::string settings_text(const plan_settings &planning) {
  std::string namespaces;
  if (planning.namespaces.empty()) {
    namespaces = "every namespace";
  } else {
    std::vector<int32_t> sorted(planning.namespaces.begin(), planning.namespaces.end());
    std::sort(sorted.begin(), sorted.end());
    for (int32_t ns : sorted) namespaces += (namespaces.empty() ? "" : ",") + std::to_string(ns);
    namespaces = "namespaces " + namespaces;
  }
  std::string authors;
  if (!planning.authors.empty())
    authors = ", an authors file of " + std::to_string(planning.authors.size()) +
              (planning.authors.size() == 1 ? " user" : " users");
  return std::string("layout ") + layout_name(planning.layout) + ", extension " +
         planning.extension + ", " + namespaces + ", hidden fields " +
         (planning.hide_deleted ? "left out" : "included") + authors;
}

}  // namespace

int verify_history(const mw_store_t &store, const char *root, const verify_settings &settings,
                   verify_result *result, mw_failure *failure) {
  *result = verify_result();
  // git would look further up for a repository and check that one.
  unique_fd fd(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const repository_kind kind =
      fd.valid() ? git_repository_kind(root, fd.get()) : repository_kind::none;
  if (kind == repository_kind::none) {
    *failure = failure_printf("%s is not a git repository", root);
    return -1;
  }
  // Without --branch, HEAD is checked, even when it is detached.
  result->checked = settings.branch.empty() ? "HEAD" : "refs/heads/" + settings.branch;
  if (resolve_commit(root, result->checked, &result->commit, failure) != 0) return -1;
  std::string current;  // the branch checked out; "" when HEAD is detached
  if (git_current_branch(root, &current, failure) != 0) return -1;

  // The import's own record of the wiki and its settings.
  const std::string &branch_ref = settings.branch.empty() ? current : result->checked;
  // With HEAD detached and no branch given there is no ref to read a record for, so no record is
  // used.
  const std::string record = branch_ref.empty() ? "" : read_import_record(root, branch_ref);
  plan_settings planning = settings.planning;
  // Settings the caller did not choose are taken from the record.
  take_recorded_settings(record, settings.chosen, &planning);
  // The mapping is kept apart from the record, which holds its digest: a
  // copy that does not match that digest is not the one recorded. An older
  // build kept none; nothing verify compares depends on it.
  kept_authors kept = kept_authors::none;
  // The mapping is read only when the caller gave none and the record says one was used. It is
  // marked unusable when its digest does not match the record. A mapping not read cleanly is
  // cleared, so the plan goes without one.
  if (!settings.chosen.authors && records_authors(record)) {
    kept = read_recorded_authors(root, branch_ref, &planning.authors);
    if (kept == kept_authors::read && !authors_as_recorded(record, planning))
      kept = kept_authors::unusable;
    if (kept != kept_authors::read) planning.authors.clear();
  }
  const bool authors_unknown =
      !settings.chosen.authors && records_authors(record) && kept != kept_authors::read;
  result->recorded = !record.empty();
  result->settings = settings_text(planning);
  if (authors_unknown && kept == kept_authors::none)
    result->settings += ", the authors file recorded but not kept (an older import's)";
  const std::string wanted = import_record_of(store.wiki_name, planning);
  // A dump of another wiki is reported as the only difference; no file is compared.
  if (is_other_wiki(record, wanted)) {
    result->other_wiki = "the dump is of wiki '" + recorded_wiki(wanted) +
                         "', the repository of wiki '" + recorded_wiki(record) + "'";
    note(result, settings.differences_kept, result->other_wiki);
    return 0;
  }
  if (kept == kept_authors::unusable)
    note(result, settings.differences_kept,
         "the repository: its record names an authors file, and the notes hold no copy of it "
         "that matches (verified without one; give --authors-file)");
  if (!record.empty()) {
    // A differing setting is noted, but verification goes on with the settings as asked.
    const std::string conflict = record_difference(record, wanted, "verify", !authors_unknown);
    if (!conflict.empty())
      note(result, settings.differences_kept,
           "the repository: " + conflict + " (verified as asked)");
  }

  history_plan plan(store, std::move(planning));
  final_files planned(store);
  // Replaying the plan into final_files fills planned with the last content of every path.
  if (write_history(plan, planned, nullptr, failure) != 0) return -1;
  std::unordered_map<std::string, tree_entry> tree;
  // With no commit the tree stays empty, and every planned file is reported missing.
  if (!result->commit.empty() && list_tree(root, result->commit, &tree, failure) != 0) return -1;
  if (check_files(plan, root, planned, tree, settings, result, failure) != 0) return -1;
  if (check_upload_files(plan, planned, tree, settings, result, failure) != 0) return -1;

  // The index and the work tree follow the branch only where it is checked
  // out.
  if (kind == repository_kind::work_tree &&
      (settings.branch.empty() || current == result->checked)) {
    result->work_tree_checked = true;
    std::vector<std::string> paths;
    paths.reserve(planned.files.size());
    for (const auto &entry : planned.files) paths.push_back(entry.first);
    std::vector<std::string> changes;
    if (find_uncommitted_changes(root, fd.get(), paths, tree, &changes, failure) != 0) return -1;
    result->uncommitted = changes.size();
    for (std::string &change : changes) note(result, settings.differences_kept, std::move(change));
  }
  // check_revisions runs before check_upload_notes because it sets result->notes, which the latter
  // reads.
  if (check_revisions(root, plan, settings, result, failure) != 0) return -1;
  return check_upload_notes(root, planned, settings, result, failure);
}
