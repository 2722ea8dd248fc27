/*
 * Splits message at each '\n' and strips each line's trailing git white space, then emits the kept
 * lines with a single empty line standing for any run of empty ones between them.
 */
#include "mw_plan/message_cleanup.h"

namespace {

bool git_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string git_cleanup_message(std::string_view message) {
  std::string out;
  out.reserve(message.size() + 1);
  bool empty_lines_pending = false;
  while (!message.empty()) {
    size_t eol = message.find('\n');
    std::string_view line = message.substr(0, eol);
    message = eol == std::string_view::npos ? std::string_view() : message.substr(eol + 1);
    while (!line.empty() && git_space(line.back())) line.remove_suffix(1);
    if (line.empty()) {
      empty_lines_pending = true;
      continue;
    }
    // A pending run before the first kept line adds nothing, and a run after the last one is never
    // flushed.
    if (empty_lines_pending && !out.empty()) out += '\n';
    empty_lines_pending = false;
    out.append(line);
    out += '\n';
  }
  return out;
}
