// tessel: inspect MediaWiki dumps and import them into git.
#include <algorithm>
#include <exception>
#include <new>
#include <thread>

#include "mw_source/parallel_decoding.h"
#include "tessel/command_line.h"
#include "tessel/commands.h"

// Parses the command line and then sets the number of decoding threads: --threads when it is
// non-zero, otherwise the core count, clamped to at least 1 because hardware_concurrency may
// report 0. It then runs the chosen command. Running out of memory and any other exception become
// a failure message and kExitFailure.
int main(int argc, char **argv) {
  try {
    const parsed_command_line line = parse_command_line(argc, argv);
    if (!line.run) return line.exit_code;
    // The tool may take every core; the library never does.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    set_decoding_threads(line.what.threads != 0 ? line.what.threads : cores);
    switch (line.what.command) {
      case tool_command::import: return run_import(line.what);
      case tool_command::authors: return run_authors(line.what);
      case tool_command::verify: return run_verify(line.what);
      // inspect leaves the switch, so every command value reaches a return.
      case tool_command::inspect: break;
    }
    return run_inspect(line.what);
  } catch (const std::bad_alloc &) {
    print_failure("out of memory");
  } catch (const std::exception &e) {
    print_failure(std::string("internal error: ") + e.what());
  }
  return kExitFailure;
}
