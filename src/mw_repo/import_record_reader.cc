/*
 * Reads an import's record and its kept authors mapping as blobs of refs/notes/tessel through git
 * cat-file. Any git failure reads as no record, and the mapping's size is checked before it is
 * fetched.
 */
#include "mw_repo/import_record_reader.h"

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/import_record.h"
#include "mw_plan/recorded_authors.h"

std::string read_import_record(const char *root, const std::string &branch_ref) {
  git_invocation what;
  std::string record;
  what.args = git_args_in(
      root, {"cat-file", "blob", std::string(kNotesRef) + ":" + import_record_path(branch_ref)});
  what.output = &record;
  mw_failure ignored;
  // A missing note or notes ref, like any other git failure, gives the empty record.
  if (run_git(what, &ignored) != 0) record.clear();
  return record;
}

kept_authors read_recorded_authors(const char *root, const std::string &branch_ref,
                                   std::unordered_map<std::string, mapped_identity> *authors) {
  authors->clear();
  const std::string name = std::string(kNotesRef) + ":" + recorded_authors_path(branch_ref);
  mw_failure ignored;
  // Its size first: a mapping of any size would otherwise be read whole.
  git_invocation sizing;
  std::string size_text;
  sizing.args = git_args_in(root, {"cat-file", "-s", name});
  sizing.output = &size_text;
  // No such blob: the import kept no mapping.
  if (run_git(sizing, &ignored) != 0) return kept_authors::none;
  while (!size_text.empty() && size_text.back() == '\n') size_text.pop_back();
  // Allowing at most 19 digits keeps std::stoull from overflowing before the size is compared.
  if (size_text.empty() || size_text.size() > 19 ||
      size_text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoull(size_text) > kMaxRecordedAuthorsBytes)
    return kept_authors::unusable;
  git_invocation what;
  std::string bytes;
  what.args = git_args_in(root, {"cat-file", "blob", name});
  what.output = &bytes;
  // The size is checked again on the bytes actually read, and a failed decode leaves no partial
  // mapping behind.
  if (run_git(what, &ignored) != 0 || bytes.size() > kMaxRecordedAuthorsBytes ||
      !decode_authors(bytes, authors)) {
    authors->clear();
    return kept_authors::unusable;
  }
  return kept_authors::read;
}
