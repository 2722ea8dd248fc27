/*
 * Turns the parsed command line into what the import library takes. history_settings_of fills the
 * export settings and reads the authors file, and dump_source_of fills the dump's source in the
 * import options. dump_name and failure_words give the words that messages use. The import and its
 * dry run call these before the dump is read, so a bad branch name, an unreadable authors file or
 * an unreadable standard input stops the command early.
 */
#include "tessel/history_options.h"

#include <fcntl.h>
#include <unistd.h>

#include "mw_git/git_steps.h"
#include "mw_reader/read_parts.h"
#include "platform/cancel.h"
#include "tessel/authors_file.h"

std::string dump_name(const invocation &what) {
  if (!what.dump_parts.empty()) return parts_name(what.dump_parts);
  // A dump in parts is named by parts_name; "-" becomes "standard input"; any other path stays as
  // given.
  return what.dump == kStandardInput ? std::string("standard input") : what.dump;
}

int dump_descriptor(const invocation &what) {
  // Duplicated with close-on-exec, so the reader can own and close its copy without closing
  // standard input; -1 means a path the reader opens by name.
  return what.dump == kStandardInput ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
}

bool history_settings_of(const invocation &what, mw_export_settings *settings,
                         std::string *problem) {
  settings->engine = what.command_engine ? mw_engine::commands : mw_engine::fast;
  plan_settings &planning = settings->planning;
  planning.hide_deleted = !what.include_hidden;
  planning.extension = what.extension;
  planning.layout = what.layout;
  planning.addresses =
      what.addresses.empty() ? address_rule::unique : address_rule_choice(what.addresses);
  settings->addresses_chosen = !what.addresses.empty();
  planning.names = what.names.empty() ? name_rule::plain : name_rule_choice(what.names);
  settings->names_chosen = !what.names.empty();
  planning.lfs = what.lfs;
  planning.lfs_threshold = what.lfs_threshold;
  planning.namespaces.insert(what.namespaces.begin(), what.namespaces.end());
  settings->branch = what.branch;
  settings->continues_branch = true;
  settings->append_everything = what.no_skip;
  settings->force = what.force;
  settings->allow_incomplete = what.allow_incomplete;
  settings->takes_uploads = true;
  settings->upload_folder = what.upload_folder;
  settings->allow_missing_files = what.allow_missing_files;
  settings->checkpoint_every = static_cast<size_t>(what.checkpoint_every);
  // Told before the dump is read, not after.
  if (!what.branch.empty() && !git_valid_branch_name(".", what.branch)) {
    *problem = "'" + what.branch + "' is not a valid branch name";
    return false;
  }
  // With no --authors the authors map stays empty and the settings succeed.
  return what.authors_file.empty() ||
         read_authors_file(what.authors_file, &planning.authors, problem);
}

bool dump_source_of(const invocation &what, mw_import_options *options, std::string *problem) {
  options->schema_path = what.schema.empty() ? nullptr : what.schema.c_str();
  options->dump_fd = dump_descriptor(what);
  options->dump_parts = what.dump_parts;
  options->database = what.database;
  // A named dump or its parts are not opened here, so standard input is the only source that can
  // fail at this point.
  if (what.dump == kStandardInput && options->dump_fd < 0) {
    *problem = "cannot read standard input";
    return false;
  }
  return true;
}

std::string failure_words(const mw_failure &failure) {
  // A nonzero cancel signal means Ctrl-C stopped the job, and the failure's own message is
  // replaced.
  return ov_cancel_signal() != 0 ? std::string("interrupted") : failure.user_message();
}
