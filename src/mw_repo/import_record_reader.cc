#include "mw_repo/import_record_reader.h"

#include "mw_git/fast_import_stream.h"
#include "mw_git/git_command.h"
#include "mw_git/git_steps.h"
#include "mw_plan/import_record.h"

std::string read_import_record(const char *root, const std::string &branch_ref) {
  git_invocation what;
  std::string record;
  what.args = git_args_in(
      root, {"cat-file", "blob", std::string(kNotesRef) + ":" + import_record_path(branch_ref)});
  what.output = &record;
  mw_failure ignored;
  if (run_git(what, &ignored) != 0) record.clear();
  return record;
}
