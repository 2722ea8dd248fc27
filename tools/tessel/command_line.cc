/*
 * Turns tessel's arguments into an invocation for inspect, import, authors or verify, with CLI11
 * doing the parsing. parse_command_line first rewrites "help COMMAND" as "COMMAND --help", then
 * declares each subcommand's options, binding most into result.what and a few into local strings
 * converted after a successful parse. settle_dump_parts then splits the positional arguments into
 * the dump and WIKI_DIR, settle_history_options checks what CLI11 cannot, and chosen names become
 * enums through the same tables that fed the IsMember checks. Each usage problem prints one
 * message to standard error and returns kExitUsage.
 */
#include "tessel/command_line.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <vector>

#include "mw_plan/git_names.h"
#include "tessel.h"
#include "tessel/namespace_list.h"

namespace {

// The description CLI11 prints at the top of the top-level help.
constexpr const char *kDescription =
    "tessel reads MediaWiki database dumps written by mysqldump and MediaWiki's\n"
    "XML exports (dumpBackup.php, Special:Export), plain or compressed with\n"
    "gzip, bzip2, xz or zstd, reports on them and imports them into git: one\n"
    "file per page, one commit per revision.";

// Footer of the top-level help; each subcommand gets its own footer below.
constexpr const char *kMainExamples =
    "Examples:\n"
    "  tessel inspect wiki.sql                 print the dump's report as JSON\n"
    "  tessel authors wiki.sql > authors.txt   list the wiki's users, to edit\n"
    "  tessel import wiki.sql wiki/            import it into the repository wiki/\n"
    "  tessel import --authors-file authors.txt wiki.sql wiki/\n"
    "                                          import with real identities\n"
    "  tessel verify wiki.sql wiki/            check the repository against the dump\n"
    "  tessel import --quiet wiki.sql.gz wiki/ import, printing errors only\n"
    "  zcat wiki.sql.gz | tessel import - wiki/\n"
    "                                          import from standard input\n"
    "  tessel import --schema schema.sql data.sql wiki/\n"
    "                                          import a data-only dump\n"
    "  tessel help COMMAND                     help on one command\n"
    "\n"
    "Exit status: 0 on success, 1 when the command failed (or verify found a\n"
    "difference), 2 for a usage error.";

// Footer of tessel inspect --help, set on the inspect subcommand.
constexpr const char *kInspectExamples =
    "Prints to standard output the report of tessel_inspect_dump_json: the\n"
    "file's size, generator, MediaWiki generation and dump time, and the row\n"
    "counts of the page, revision, text, slots and categorylinks tables.\n"
    "A dump of several databases (mysqldump --databases, --all-databases) is\n"
    "counted whole, and its databases are listed on standard error; with\n"
    "--database NAME only that one's rows are counted. When the dump holds no\n"
    "MediaWiki page or revision rows, the report is printed all the same and\n"
    "the exit status is 1, with the reason the import would give.\n"
    "\n"
    "Examples:\n"
    "  tessel inspect wiki.sql\n"
    "  zcat wiki.sql.gz | tessel inspect -\n"
    "  tessel inspect wiki.sql > report.json";

// Footer of tessel import --help. It describes the options declared for import further down, so a
// change to an option's choices or defaults should be made here as well.
constexpr const char *kImportExamples =
    "Makes WIKI_DIR (with its parents) a git repository if it is not one\n"
    "yet and adds one commit per revision in timestamp order, then one\n"
    "\"Initialize\" commit per page without revisions. A summary follows on\n"
    "standard output: pages, revisions, commits, time taken.\n"
    "\n"
    "Progress goes to standard error: while the dump is read, bytes read of\n"
    "its size and MB/s; while the history is written, revisions committed of\n"
    "the total, commits per second, the time left and the current title.\n"
    "  --progress=auto   redrawn in place when standard error is a terminal,\n"
    "                    otherwise nothing (the default)\n"
    "  --progress=tty    redrawn in place, whatever standard error is\n"
    "  --progress=plain  a line every few seconds, for logs\n"
    "  --progress=none   nothing\n"
    "\n"
    "The history is written through one git fast-import, which moves the\n"
    "branch only once git has taken all of it; each revision commit gets a\n"
    "note on refs/notes/tessel with its revision and page ids (git log\n"
    "--notes=tessel). --engine=commands records the same commits with git add\n"
    "and git commit per revision instead: much slower, and without notes.\n"
    "\n"
    "Where the page files go:\n"
    "  --layout=flat     each namespace's pages in one directory: the main\n"
    "                    namespace's in the root, Talk:Foo in Talk/Foo.wiki\n"
    "                    (the default)\n"
    "  --layout=sharded  two directory levels more, named after the MD5 of the\n"
    "                    title up to its first '/', as MediaWiki names its\n"
    "                    hashed upload directories: Mount_Etna in\n"
    "                    7/7c/Mount_Etna.wiki (its MD5 begins with 7c),\n"
    "                    Talk:Mount_Etna in Talk/7/7c/Mount_Etna.wiki, a subpage\n"
    "                    beside its page: Mount_Etna/Notes in\n"
    "                    7/7c/Mount_Etna/Notes.wiki\n"
    "How page files are named:\n"
    "  --names=plain     the title's bytes, '_' for a blank and each of\n"
    "                    \\ : * ? \" < > |, a '/' leading into a directory:\n"
    "                    valid on Linux; the summary names the paths\n"
    "                    that would not check out on Windows or macOS (the\n"
    "                    default for a new repository)\n"
    "  --names=portable  every path valid on Windows, macOS and Linux, and read\n"
    "                    back as its title: '%', '~', blanks and the bytes\n"
    "                    Windows forbids as %XX (Ze:ta.wiki is Ze%3Ata.wiki),\n"
    "                    a directory's leading or trailing dot and device names\n"
    "                    (CON, aux.txt, COM1) escaped in one letter, names\n"
    "                    over 200 bytes split into directories ending in '%',\n"
    "                    and paths that differ only in letter case told apart\n"
    "                    by '~' and the page id (the lowest id keeps the name)\n"
    "A branch an import wrote keeps the rule it was written with unless\n"
    "--names is given.\n"
    "\n"
    "git rewrites a directory's whole listing for every commit that changes a\n"
    "file in it, so a flat import of a large wiki slows down with every page;\n"
    "when one directory would get more than 10,000 page files the import says\n"
    "so before it writes. The same dump always gives the same paths in the same\n"
    "layout: keep one layout for one repository.\n"
    "\n"
    "Revision deletion hides a revision's text, edit summary or user name on\n"
    "the wiki, but the dump holds them. They stay out by default: a hidden\n"
    "text leaves the page's file as it was, a hidden summary is \"(edit\n"
    "summary removed)\", a hidden user \"(username removed)\".\n"
    "--include-hidden imports them all, for a private backup.\n"
    "\n"
    "A file the import would overwrite that has changes not committed, or\n"
    "that git does not track, stops it before the first commit; what else\n"
    "you have staged stays staged and out of the import's commits.\n"
    "\n"
    "--branch NAME writes the commits to branch NAME, created when missing\n"
    "and continued when present. When NAME is not the checked-out branch,\n"
    "the work tree and the index are not touched at all. A bare repository\n"
    "(git init --bare) as WIKI_DIR is written without a work tree. Both need\n"
    "the fast engine.\n"
    "\n"
    "Authors' addresses (at wiki.invalid) are made from user names:\n"
    "  --addresses=unique  the name's letters and digits of every script, its\n"
    "                      '.', '_', '-', blanks as '_', an IP editor's\n"
    "                      address as written (':' as '-'); where two users\n"
    "                      would still meet, or nothing is left, '~' and the\n"
    "                      user id (the lowest id keeps the plain address), so\n"
    "                      no two users share one; 'imported>Ghost Editor' is\n"
    "                      imported~Ghost Editor <imported~Ghost_Editor@...>\n"
    "                      (the default for a new repository)\n"
    "  --addresses=ascii   the name's ASCII letters, digits and '.', '_', '-'\n"
    "                      only, as tessel did at first: 'Zo\u00eb Example' is\n"
    "                      ZoExample@wiki.invalid, and users may meet\n"
    "A branch an import wrote keeps the rule it was written with unless\n"
    "--addresses is given.\n"
    "\n"
    "--authors-file FILE maps wiki users to real identities, one line each in\n"
    "git-svn's format: 'wiki user = Full Name <address>' ('#' starts a\n"
    "comment). The user name is matched exactly as the dump stores it (with\n"
    "spaces). A mapped user's revisions carry that name and address as\n"
    "author and committer; the others keep the names of the wiki. tessel\n"
    "authors DUMP writes a file to start from. A line that does not parse\n"
    "stops the import before anything is written.\n"
    "\n"
    "--namespaces LIST imports only the pages of those namespaces: numbers or\n"
    "canonical names, comma-separated (0,Help,Template; Main is 0).\n"
    "--extension EXT names the page files EXT instead of .wiki; .mediawiki\n"
    "makes GitHub, GitLab and Gollum wikis render them.\n"
    "\n"
    "DUMP '-' reads standard input, compressed or not; the progress then\n"
    "shows the bytes read without a total.\n"
    "\n"
    "Importing into a branch an earlier import wrote (its notes on\n"
    "refs/notes/tessel say which revisions it holds) adds only what is new:\n"
    "the same dump again has nothing to add ('up to date'); a newer dump of\n"
    "the same wiki adds its new revisions after the branch head, moves the\n"
    "files of pages renamed since with their first new commit, and removes\n"
    "the files of pages deleted since in one commit by the importer. The\n"
    "wiki's name and the options that shape paths and contents (--layout,\n"
    "--names, --extension, --namespaces, --include-hidden, --authors-file) are\n"
    "recorded with the notes; a dump of another wiki, or other options, is\n"
    "refused unless --force, and so is a dump older than the one last\n"
    "imported, or one whose history of a page it still has ends before a\n"
    "revision the branch holds of that page. A branch that holds the wiki's\n"
    "page files without the notes (a clone that has not fetched\n"
    "refs/notes/tessel) is refused: fetch them, or give --no-skip, which\n"
    "appends every revision instead.\n"
    "\n"
    "A dump that is not whole (its ending warns, or an SQL dump without its\n"
    "'Dump completed' line lacks texts) is refused; --allow-incomplete\n"
    "imports it as it is, and a later dump that holds the missing texts\n"
    "fills them in with commits of their own.\n"
    "\n"
    "--files DIR names the wiki's upload folder ($wgUploadDirectory, images/\n"
    "beside MediaWiki, hashed or not): every version of every uploaded file\n"
    "becomes a commit by its uploader at its upload time, with its upload\n"
    "summary, writing File/Name.ext beside the File page's file. An XML\n"
    "export that carries the files' contents needs no --files. Each file is\n"
    "checked against the dump's SHA-1 before anything is written: a missing\n"
    "or altered one stops the import, naming it; --allow-missing-files\n"
    "imports the others and names it in the summary.\n"
    "Without either the summary counts the versions not imported.\n"
    "\n"
    "The fast engine checkpoints every --checkpoint-every commits (5000) or\n"
    "every minute; an import that was interrupted, even killed, continues from\n"
    "its last checkpoint when the same command runs again, and ends with the\n"
    "same commits as an uninterrupted one.\n"
    "\n"
    "Examples:\n"
    "  tessel import wiki.sql wiki/\n"
    "  tessel import --dry-run --namespaces=0,Help wiki.sql wiki/\n"
    "  tessel import --files /var/www/wiki/images wiki.sql wiki/\n"
    "  tessel import --branch=wiki --extension=.mediawiki wiki.sql project/\n"
    "  tessel import --progress=plain wiki.sql wiki/ 2> import.log\n"
    "  tessel import --layout=sharded big-wiki.sql.gz wiki/\n"
    "  tessel import -q wiki.sql wiki/ && git -C wiki/ log --stat";

// Footer of tessel authors --help.
constexpr const char *kAuthorsExamples =
    "Prints one line per user of the dump's revisions, the most revisions\n"
    "first, in the format of --authors-file: 'wiki user = Name <address>'\n"
    "with the identity the import gives the user's revisions today, and the\n"
    "number of revisions as a comment. Edit the names and addresses and hand\n"
    "the file to tessel import --authors-file. Users hidden by revision\n"
    "deletion are left out unless --include-hidden is given.\n"
    "\n"
    "Examples:\n"
    "  tessel authors wiki.sql > authors.txt\n"
    "  tessel import --authors-file authors.txt wiki.sql wiki/";

// Footer of tessel verify --help. Its account of options that default to the recorded settings
// matches the given flags that parse_command_line fills for verify alone.
constexpr const char *kVerifyExamples =
    "Reads the dump again and checks the repository against the history an\n"
    "import with the same options would write: every page has its file at\n"
    "the head of the branch with exactly its latest revision's text; when\n"
    "the branch is checked out, the index and the work tree hold those files\n"
    "as the branch does (changes not committed, staged or not, are named);\n"
    "and the notes (refs/notes/tessel) show every revision of the dump has\n"
    "its commit on the branch. Files that are not page files are not looked\n"
    "at. With portable names, every page file of the branch is read back as\n"
    "its title, and a file that names no page of the dump is a difference.\n"
    "Prints what it checked and the first differences.\n"
    "\n"
    "--layout, --extension, --namespaces, --include-hidden, --names and\n"
    "--authors-file default to what the import recorded with its notes (it\n"
    "keeps a copy of the authors file's mapping there); one given that the\n"
    "record contradicts is used, and named as a difference. A dump of another\n"
    "wiki than the repository's (its database name) is a difference, and\n"
    "nothing else is compared. --branch names the branch (default: HEAD's).\n"
    "\n"
    "Exit status: 0 when the branch, the notes, the index and the work tree\n"
    "all agree with the dump, 1 when something differs (no notes at all\n"
    "included) or the repository cannot be read, 2 for a usage error.\n"
    "\n"
    "Examples:\n"
    "  tessel verify wiki.sql wiki/\n"
    "  tessel verify --extension=.mediawiki --branch=wiki wiki.sql project/";

// Shared by the DUMP positional of all four dump-reading subcommands.
constexpr const char *kDumpHelp =
    "The dump file, or - for standard input; several files for a dump in parts";
constexpr const char *kNamespacesHelp =
    "Only the pages of these namespaces: numbers or names, comma-separated";
constexpr const char *kExtensionHelp = "The page files' extension";
constexpr const char *kBranchHelp = "The branch to write (default: the checked-out one)";
// Import's text for --include-hidden; verify passes its own text to add_history_options instead.
constexpr const char *kHiddenHelp = "Import what revision deletion hid, too (see below)";

// The names is_command accepts after "help"; they match the subcommands parse_command_line adds
// and the list in unknown_command's message.
const char *const kCommands[] = {"inspect", "import", "authors", "verify", "help"};

// Maps the --engine name to the bool stored in command_engine, where true selects the per-revision
// git add and git commit engine. Only these keys pass the IsMember check, so the later at() finds
// one.
const std::map<std::string, bool> kEngineChoices = {
    {"fast", false},
    {"commands", true},
};
// Shared by inspect, import, authors and verify.
constexpr const char *kSchemaHelp =
    "Table definitions to read first, for a DUMP made with\n"
    "--no-create-info: FILE is a mysqldump --no-data dump";

// One DUMP is the dump; several are its parts, which are all files. The
// DUMP arguments took WIKI_DIR too, where there is one: it is the last.
bool settle_dump_parts(invocation *what, bool wants_repository, std::string *problem) {
  // Because DUMP takes every positional argument, WIKI_DIR arrives as the last of them. For
  // "import a.sql b.sql wiki/" the parts become {a.sql, b.sql}, wiki_dir becomes wiki/ and dump
  // becomes a.sql. "import a.sql" alone has one part, so it is refused.
  if (wants_repository) {
    if (what->dump_parts.size() < 2) {
      *problem = "WIKI_DIR is required";
      return false;
    }
    what->wiki_dir = what->dump_parts.back();
    what->dump_parts.pop_back();
  }
  // DUMP is required, so at least one part is there, even after WIKI_DIR was taken off.
  what->dump = what->dump_parts.front();
  if (what->dump_parts.size() == 1) {
    // An empty dump_parts then means a dump in one file.
    what->dump_parts.clear();
    return true;
  }
  // Standard input is refused only among several parts; a single '-' dump returned above.
  for (const std::string &part : what->dump_parts)
    if (part == kStandardInput) {
      *problem = "standard input cannot be one of a dump's parts: give the parts' files";
      return false;
    }
  return true;
}

// Every command that reads a dump may decompress it on several cores, and
// reads one database of a dump that holds several.
void add_threads_option(CLI::App *command, invocation *what) {
  // CLI11 refuses a value outside 1 to 4096 as a usage error.
  command->add_option("--threads", what->threads, "Cores to decompress the dump on (default: all)")
      ->check(CLI::Range(1u, 4096u))
      ->type_name("N");
  // Each command that gets --threads also gets --database from this same function.
  command
      ->add_option("--database", what->database,
                   "Read only this database of a dump of several (mysqldump --databases)")
      ->type_name("NAME");
}

// The layouts by name, from the one table of them.
std::map<std::string, page_layout> layout_choices() {
  // Built from kPageLayouts, so the names --layout accepts and the values they convert to come
  // from the one table. Both the IsMember check and the conversion after the parse call this.
  std::map<std::string, page_layout> choices;
  for (const page_layout_name &known : kPageLayouts) choices[known.name] = known.layout;
  return choices;
}

// Names accepted by --names, from kNameRules; used by the IsMember check and by name_rule_choice.
std::map<std::string, name_rule> name_choices() {
  std::map<std::string, name_rule> choices;
  for (const name_rule_name &known : kNameRules) choices[known.name] = known.rule;
  return choices;
}

// Names accepted by --addresses, from kAddressRules; used by the IsMember checks of import and
// authors and by address_rule_choice.
std::map<std::string, address_rule> address_choices() {
  std::map<std::string, address_rule> choices;
  for (const address_rule_name &known : kAddressRules) choices[known.name] = known.rule;
  return choices;
}

constexpr const char *kAddressesHelp =
    "unique or ascii: how authors' addresses are made (see below)";

// --progress names to their choices; the default "auto" is a key, and IsMember guards the rest, so
// the conversion after the parse always finds one.
const std::map<std::string, progress_choice> kProgressChoices = {
    {"auto", progress_choice::automatic},
    {"tty", progress_choice::tty},
    {"plain", progress_choice::plain},
    {"none", progress_choice::none},
};

// Keep the listed names in step with kCommands.
std::string unknown_command(const std::string &name) {
  return "unknown command '" + name +
         "' (the commands are inspect, import, authors, verify and help)";
}

// A linear search of kCommands, which is short; used only for "help COMMAND".
bool is_command(const std::string &name) {
  for (const char *command : kCommands)
    if (name == command) return true;
  return false;
}

// CLI11 reports a mistyped command as a missing one; name it instead.
std::string usage_problem(const CLI::App &app, const CLI::ParseError &e, int argc,
                          const char *const *argv) {
  // No subcommand parsed and a first argument that is not an option means a mistyped command:
  // "tessel imprt x" gives "unknown command 'imprt'". With "--bogus" first, CLI11's own message is
  // kept.
  if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-')
    return unknown_command(argv[1]);
  return e.what();
}

// Prints "tessel: PROBLEM" and the help command to run, then returns kExitUsage without setting
// run, which only a complete parse does.
parsed_command_line usage_error(const std::string &problem, const std::string &help) {
  std::cerr << "tessel: " << problem << "\nRun '" << help << "' for more information.\n";
  parsed_command_line result;
  result.exit_code = kExitUsage;
  return result;
}

// The options that shape the history, shared by import and verify, so that
// verify plans the very history the import wrote.
void add_history_options(CLI::App *command, invocation *what, std::string *namespaces,
                         std::string *layout, const char *branch_help, const char *hidden_help) {
  // The layout stays a string here; parse_command_line converts it through layout_choices once the
  // parse succeeds. capture_default_str shows the caller's initial "flat" in the help.
  command->add_option("--layout", *layout, "flat or sharded: where page files go (see below)")
      ->check(CLI::IsMember(layout_choices()))
      ->capture_default_str()
      ->type_name("LAYOUT");
  // Kept as the rule's name; settle_history_options compares it with
  // name_rule_text(name_rule::portable).
  command
      ->add_option("--names", what->names,
                   "portable or plain: how page files are named (see below)")
      ->check(CLI::IsMember(name_choices()))
      ->type_name("RULE");
  // The raw list, parsed later by settle_history_options.
  command->add_option("--namespaces", *namespaces, kNamespacesHelp)->type_name("LIST");
  command->add_option("--extension", what->extension, kExtensionHelp)
      ->capture_default_str()
      ->type_name("EXT");
  // The help text differs, because import writes the branch and verify checks it.
  command->add_option("--branch", what->branch, branch_help)->type_name("NAME");
  command->add_flag("--include-hidden", what->include_hidden, hidden_help);
  command->add_option("--schema", what->schema, kSchemaHelp)->type_name("FILE");
}

// Checks what CLI11 cannot: the namespace list and the extension.
bool settle_history_options(invocation *what, const std::string &namespaces, std::string *problem) {
  // An empty list sets no namespaces; a parse error gets the option's name put in front of
  // parse_namespace_list's message.
  if (!namespaces.empty() && !parse_namespace_list(namespaces, &what->namespaces, problem)) {
    *problem = "--namespaces: " + *problem;
    return false;
  }
  // A missing leading dot is added, so "mediawiki" becomes ".mediawiki"; an empty extension is
  // left as it is for valid_page_extension to judge.
  if (!what->extension.empty() && what->extension[0] != '.') what->extension.insert(0, ".");
  if (!valid_page_extension(what->extension)) {
    *problem = "--extension: '" + what->extension +
               "' cannot end a file name (a dot, then up to 31 letters, digits or . - _ + ~)";
    return false;
  }
  // Windows drops a name's trailing dot.
  if (what->names == name_rule_text(name_rule::portable) && what->extension.back() == '.') {
    *problem = "--extension: '" + what->extension + "' ends in a dot, which no portable name may";
    return false;
  }
  return true;
}

// Points to the help of the subcommand that was parsed, or to the top-level help when none was.
std::string help_command(const CLI::App &app) {
  const auto chosen = app.get_subcommands();
  return chosen.empty() ? "tessel --help" : "tessel " + chosen.front()->get_name() + " --help";
}

}  // namespace

// at() throws std::out_of_range for a name missing from kAddressRules; --addresses is checked
// against that same table during the parse.
address_rule address_rule_choice(const std::string &name) { return address_choices().at(name); }

// Converts through the same table the --names IsMember check uses; at() throws for any other name.
name_rule name_rule_choice(const std::string &name) { return name_choices().at(name); }

parsed_command_line parse_command_line(int argc, const char *const *argv) {
  // "tessel help [COMMAND]" is "tessel [COMMAND] --help".
  if (argc >= 2 && std::string(argv[1]) == "help" && (argc == 2 || argv[2][0] != '-')) {
    // "help import verify" asks for two commands.
    if (argc > 3) return usage_error("help takes one command at most", "tessel help");
    if (argc == 3 && !is_command(argv[2]))
      return usage_error(unknown_command(argv[2]), "tessel help");
    std::vector<const char *> asked = {argv[0]};
    if (argc == 3) asked.push_back(argv[2]);
    asked.push_back("--help");
    return parse_command_line(static_cast<int>(asked.size()), asked.data());
  }
  parsed_command_line result;
  CLI::App app{kDescription, "tessel"};
  // -v prints the version too, rather than meaning verbose.
  app.set_version_flag("-V,-v,--version", std::string("tessel ") + tessel_version(),
                       "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
  // Exactly one subcommand. Giving none is a parse error, which usage_problem reports as an
  // unknown command when a non-option word came first.
  app.require_subcommand(1);
  app.footer(kMainExamples);

  CLI::App *inspect =
      app.add_subcommand("inspect", "Print the inspection report of a dump as JSON");
  // A vector option takes every positional argument; settle_dump_parts sorts them out after the
  // parse.
  inspect->add_option("DUMP", result.what.dump_parts, kDumpHelp)->required();
  inspect->add_option("--schema", result.what.schema, kSchemaHelp)->type_name("FILE");
  add_threads_option(inspect, &result.what);
  inspect->footer(kInspectExamples);

  CLI::App *import = app.add_subcommand("import", "Import a dump into a git repository");
  import->add_option("DUMP", result.what.dump_parts, kDumpHelp)->required();
  // Filled after the parse from the last of the DUMP arguments, which take
  // every positional argument.
  import->add_option("WIKI_DIR", result.what.wiki_dir, "The repository to write to");
  // The name is converted through kProgressChoices after the parse.
  std::string progress = "auto";
  import->add_option("--progress", progress, "auto, tty, plain or none (see below)")
      ->check(CLI::IsMember(kProgressChoices))
      ->capture_default_str()
      ->type_name("WHEN");
  // The name is converted through kEngineChoices after the parse.
  std::string engine = "fast";
  import->add_option("--engine", engine, "fast or commands (see below)")
      ->check(CLI::IsMember(kEngineChoices))
      ->capture_default_str()
      ->type_name("ENGINE");
  // Import and verify each bind their own namespace and layout strings. After the parse, the
  // strings of whichever subcommand ran are used, and those of import serve inspect and authors,
  // which declare neither.
  std::string import_namespaces;
  std::string import_layout = layout_name(page_layout::flat);
  add_history_options(import, &result.what, &import_namespaces, &import_layout, kBranchHelp,
                      kHiddenHelp);
  import
      ->add_option("--authors-file", result.what.authors_file,
                   "Wiki users' real names and addresses (see below)")
      ->type_name("FILE");
  import->add_option("--addresses", result.what.addresses, kAddressesHelp)
      ->check(CLI::IsMember(address_choices()))
      ->type_name("RULE");
  import->add_flag("--no-skip", result.what.no_skip,
                   "Append every revision, even those the branch holds already (see below)");
  import->add_flag("--force", result.what.force,
                   "Import into a branch recorded with another wiki or other options");
  import->add_flag("--allow-incomplete", result.what.allow_incomplete,
                   "Import a dump that is not whole as it is (see below)");
  import
      ->add_option("--files", result.what.upload_folder,
                   "The wiki's upload folder, whose files are imported too (see below)")
      ->type_name("DIR");
  import->add_flag("--allow-missing-files", result.what.allow_missing_files,
                   "Import without the uploaded files missing or altered in --files (see below)");
  import
      ->add_option("--checkpoint-every", result.what.checkpoint_every,
                   "Commits between two checkpoints of the fast engine (see below)")
      ->check(CLI::Range(uint64_t{1}, uint64_t{1} << 32))
      ->capture_default_str()
      ->type_name("N");
  import->add_flag("--lfs", result.what.lfs,
                   "Commit uploaded files of at least --lfs-threshold bytes as Git LFS pointers");
  import
      ->add_option("--lfs-threshold", result.what.lfs_threshold,
                   "The smallest upload --lfs stores in Git LFS, in bytes; 0: all (implies --lfs)")
      ->capture_default_str()
      ->type_name("BYTES");
  import->add_flag("--dry-run", result.what.dry_run,
                   "Read the dump and tell what the import would do; write nothing");
  import->add_flag("-q,--quiet", result.what.quiet,
                   "Print nothing but errors (no progress, no summary)");
  add_threads_option(import, &result.what);
  import->footer(kImportExamples);

  // authors takes no WIKI_DIR and no history options other than --include-hidden, so
  // settle_dump_parts keeps all its positional arguments as dump parts.
  CLI::App *authors =
      app.add_subcommand("authors", "List the dump's users as an authors file to edit");
  authors->add_option("DUMP", result.what.dump_parts, kDumpHelp)->required();
  authors->add_flag("--include-hidden", result.what.include_hidden,
                    "List users hidden by revision deletion, too");
  authors->add_option("--schema", result.what.schema, kSchemaHelp)->type_name("FILE");
  add_threads_option(authors, &result.what);
  authors->add_option("--addresses", result.what.addresses, kAddressesHelp)
      ->check(CLI::IsMember(address_choices()))
      ->type_name("RULE");
  authors->footer(kAuthorsExamples);

  CLI::App *verify =
      app.add_subcommand("verify", "Check a repository against the dump it was imported from");
  // As with import, WIKI_DIR is filled from the last DUMP argument by settle_dump_parts.
  verify->add_option("DUMP", result.what.dump_parts, kDumpHelp)->required();
  verify->add_option("WIKI_DIR", result.what.wiki_dir, "The repository to check");
  std::string verify_namespaces;
  std::string verify_layout = layout_name(page_layout::flat);
  add_history_options(verify, &result.what, &verify_namespaces, &verify_layout,
                      "The branch to check (default: the one HEAD names)",
                      "Expect what revision deletion hid, as an import with it writes");
  verify
      ->add_option("--authors-file", result.what.authors_file,
                   "The authors file the import was given (default: the copy it kept)")
      ->type_name("FILE");
  add_threads_option(verify, &result.what);
  verify->footer(kVerifyExamples);

  // CLI11 reaches this subcommand only when the rewrite at the top was skipped, that is with an
  // option right after "help".
  CLI::App *help = app.add_subcommand("help", "Print this help, or a command's: help COMMAND");
  std::string help_topic;
  // Declared so that CLI11 accepts one positional argument after "help".
  help->add_option("COMMAND", help_topic, "The command to describe");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    // An exit code of 0 is --help or --version: app.exit prints the text and returns 0. Any other
    // error becomes a message, the help hint and kExitUsage.
    if (e.get_exit_code() == 0) {
      result.exit_code = app.exit(e);
      return result;
    }
    std::cerr << "tessel: " << usage_problem(app, e, argc, argv) << "\nRun '" << help_command(app)
              << "' for more information.\n";
    result.exit_code = kExitUsage;
    return result;
  }
  if (app.got_subcommand(help)) {
    // Reached only with options after "help": its own help was asked for.
    return usage_error("help takes a command name", "tessel help");
  }
  // require_subcommand(1) guarantees that exactly one subcommand is there.
  const std::string used = app.get_subcommands().front()->get_name();
  std::string problem;
  // Only import and verify take WIKI_DIR from the positional arguments.
  const bool wants_repository = app.got_subcommand(import) || app.got_subcommand(verify);
  if (!settle_dump_parts(&result.what, wants_repository, &problem))
    return usage_error(problem, "tessel " + used + " --help");
  // For inspect and authors the import string is used, which is empty there, so no namespaces are
  // set; the extension is still checked.
  if (!settle_history_options(&result.what,
                              app.got_subcommand(verify) ? verify_namespaces : import_namespaces,
                              &problem))
    return usage_error(problem, "tessel " + used + " --help");
  // Both flags are declared only on import, so only an import invocation can fail this check.
  if (result.what.dry_run && result.what.quiet)
    return usage_error("--dry-run prints what the import would do; --quiet would hide it",
                       "tessel import --help");
  // help returned earlier, so a subcommand matching none of these three is inspect.
  result.what.command = app.got_subcommand(import)    ? tool_command::import
                        : app.got_subcommand(authors) ? tool_command::authors
                        : app.got_subcommand(verify)  ? tool_command::verify
                                                      : tool_command::inspect;
  result.what.progress = kProgressChoices.at(progress);
  result.what.command_engine = kEngineChoices.at(engine);
  // Giving --lfs-threshold switches on --lfs even with a value of 0, as its help says.
  if (import->count("--lfs-threshold") != 0) result.what.lfs = true;
  // The verify string only when verify ran; otherwise import's, which keeps its "flat" default
  // when import was not used.
  result.what.layout =
      layout_choices().at(app.got_subcommand(verify) ? verify_layout : import_layout);
  // Records which history options verify was given explicitly; the others are then free to default
  // to the settings the import recorded with its notes, as the verify help describes.
  if (app.got_subcommand(verify)) {
    settings_chosen &given = result.what.given;
    given.layout = verify->count("--layout") != 0;
    given.extension = verify->count("--extension") != 0;
    given.namespaces = verify->count("--namespaces") != 0;
    given.hidden = verify->count("--include-hidden") != 0;
    given.names = verify->count("--names") != 0;
    given.authors = verify->count("--authors-file") != 0;
  }
  // The only path that sets run; every earlier return carries an exit code instead.
  result.run = true;
  return result;
}
