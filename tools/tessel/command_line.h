// What the user asked for on the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mw_plan/author_addresses.h"
#include "mw_plan/git_names.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/import_record.h"
#include "mw_plan/portable_names.h"

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the command failed, or verify found a difference
inline constexpr int kExitUsage = 2;    // the command line was wrong

enum class tool_command { inspect, import, authors, verify };

enum class progress_choice {
  automatic,  // redrawn on a capable terminal, otherwise none
  tty,        // redrawn, whatever standard error is
  plain,      // a line every few seconds
  none,
};

// The dump argument that stands for standard input.
inline constexpr char kStandardInput[] = "-";

struct invocation {
  tool_command command = tool_command::inspect;
  std::string dump;  // a file, or "-" for standard input; the first part
  // A dump in parts: every file given (two or more), in the order given;
  // empty for a dump in one file.
  std::vector<std::string> dump_parts;
  std::string wiki_dir;  // import and verify
  std::string schema;    // table definitions read before the dump; "" for none
  // Of a dump of several databases, the one to read; "" for all
  std::string database;
  progress_choice progress = progress_choice::automatic;
  bool quiet = false;                      // no progress and no summary: errors only
  bool command_engine = false;             // import with git add and git commit per revision
  page_layout layout = page_layout::flat;  // where page files go
  bool include_hidden = false;             // import what revision deletion hid, too
  bool dry_run = false;                    // import: tell what would be done, write nothing
  std::string authors_file;                // "" for none
  std::string branch;                      // "" for the checked-out one
  std::vector<int32_t> namespaces;         // empty: all
  std::string extension = ".wiki";
  // verify: which of --layout, --extension, --namespaces and
  // --include-hidden were given; the others are the import's, as recorded
  settings_chosen given;
  // import and authors: "unique" or "ascii"; "" when not given (unique for
  // a new history, the recorded rule for a branch an import wrote)
  std::string addresses;
  // import and verify: "portable" or "plain"; "" when not given (plain for
  // a new history, the recorded rule for a branch an import wrote)
  std::string names;
  // import: append every revision even when the branch holds some already
  bool no_skip = false;
  // import: go ahead with another wiki's dump or other options than the
  // branch was imported with
  bool force = false;
  bool allow_incomplete = false;
  // import: the wiki's upload folder ("" for none), and whether versions
  // whose bytes are missing from it or differ may be left out
  std::string upload_folder;
  bool allow_missing_files = false;
  uint64_t checkpoint_every = 5000;  // import: commits between checkpoints
  // import: uploads of at least lfs_threshold bytes as Git LFS pointers
  // (--lfs, or --lfs-threshold alone)
  bool lfs = false;
  uint64_t lfs_threshold = kDefaultLfsThreshold;
  // Cores the dump's decompression may take; 0 for all the machine has.
  unsigned threads = 0;
};

struct parsed_command_line {
  bool run = false;  // false: stop with exit_code; help, version or error shown
  int exit_code = kExitSuccess;
  invocation what;
};

// The rule of a valid --addresses value.
address_rule address_rule_choice(const std::string &name);

// The rule of a valid --names value.
name_rule name_rule_choice(const std::string &name);

// Parses argv. --help, "help [COMMAND]" and --version are answered on
// standard output, usage errors on standard error as "tessel: <message>"
// with a pointer to --help.
parsed_command_line parse_command_line(int argc, const char *const *argv);
