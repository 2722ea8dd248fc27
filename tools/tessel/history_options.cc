#include "tessel/history_options.h"

#include <fcntl.h>
#include <unistd.h>

#include "mw_git/git_steps.h"
#include "mw_reader/dump_loading.h"
#include "platform/cancel.h"
#include "tessel/authors_file.h"
#include "tessel/interruption.h"

std::string dump_name(const invocation &what) {
  return what.dump == kStandardInput ? std::string("standard input") : what.dump;
}

int dump_descriptor(const invocation &what) {
  return what.dump == kStandardInput ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
}

bool history_settings_of(const invocation &what, mw_export_settings *settings,
                         std::string *problem) {
  settings->engine = what.command_engine ? mw_engine::commands : mw_engine::fast;
  settings->hide_deleted = !what.include_hidden;
  settings->extension = what.extension;
  settings->layout = what.sharded_layout ? page_layout::sharded : page_layout::flat;
  settings->branch = what.branch;
  settings->namespaces.insert(what.namespaces.begin(), what.namespaces.end());
  settings->continues_branch = true;
  settings->append_everything = what.no_skip;
  settings->force = what.force;
  settings->checkpoint_every = static_cast<size_t>(what.checkpoint_every);
  // Told before the dump is read, not after.
  if (!what.branch.empty() && !git_valid_branch_name(".", what.branch)) {
    *problem = "'" + what.branch + "' is not a valid branch name";
    return false;
  }
  return what.authors_file.empty() ||
         read_authors_file(what.authors_file, &settings->authors, problem);
}

bool read_dump_to_scratch(const invocation &what, const mw_lexer_hooks *hooks, scratch_dump *out,
                          std::string *problem) {
  if (out->dir.path().empty()) {
    *problem = "cannot make a scratch directory: " + out->dir.why();
    return false;
  }
  out->store.reset(mw_store_create(out->dir.path().c_str()));
  if (!out->store) {
    *problem = "out of memory";
    return false;
  }
  const std::string name = dump_name(what);
  dump_input input;
  input.path = name.c_str();
  input.fd = dump_descriptor(what);
  if (what.dump == kStandardInput && input.fd < 0) {
    *problem = "cannot read standard input";
    return false;
  }
  input.schema_path = what.schema.empty() ? nullptr : what.schema.c_str();
  input.hooks = hooks;
  mw_failure failure;
  load_outcome loaded;
  {
    // Ctrl-C stops the reading, so that the scratch directory goes too.
    interruption_handlers handlers;
    loaded = load_dump(input, out->store.get(), &failure);
  }
  if (loaded != load_outcome::loaded) {
    *problem = ov_cancel_signal() != 0 ? std::string("interrupted") : failure.user_message();
    return false;
  }
  return true;
}
