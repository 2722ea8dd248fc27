// The conversions from a dump's text to what git records: page file paths,
// dates, author names and addresses, commit messages. Each is checked for
// what git needs of it and for being settled (a second pass changes
// nothing) rather than against a copy of its own rules.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/git_names.h"
#include "mw_plan/message_cleanup.h"
#include "mw_plan/title_shard.h"
#include "path_checks.h"
#include "platform/utf8.h"

namespace {

// The input split at its first NUL bytes, as C strings are.
struct pieces {
  // The bytes not yet handed out; empty once the last piece has been taken.
  std::string_view rest;
  // Returns the bytes before the next NUL, or all that is left when there is none, and steps past
  // that NUL. Once the input runs out, each call returns an empty string, so even a short input
  // yields a title, an extension and a timestamp. For "ab\0c" the calls give "ab", then "c", then
  // "".
  std::string next() {
    const size_t nul = rest.find('\0');
    std::string piece(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return piece;
  }
};

// The bytes counted as trailing space when each cleaned line's end is checked.
bool is_git_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An extension that valid_page_extension refuses is replaced by kDefaultExtension first, so the
// suffix check holds the path to the extension actually used. The sharded layout is only checked
// when title_hash_available allows it.
void check_paths(int32_t ns, const std::string &title, const std::string &extension) {
  const std::string ext = valid_page_extension(extension) ? extension : kDefaultExtension;
  const std::string flat = page_file_path(ns, title.c_str(), page_layout::flat, ext);
  fuzz::check_page_path(flat);
  fuzz::check(
      flat.size() >= ext.size() && flat.compare(flat.size() - ext.size(), ext.size(), ext) == 0,
      "a page file without its extension", flat);
  if (title_hash_available())
    fuzz::check_page_path(page_file_path(ns, title.c_str(), page_layout::sharded, ext));
}

// A refused date must agree in both forms: the fallback text must come with the fallback seconds.
void check_dates(const std::string &timestamp) {
  char text[kGitDateSize];
  format_git_date(timestamp.c_str(), text, sizeof text);
  const int64_t seconds = git_date_seconds(timestamp.c_str());
  if (std::strcmp(text, kFallbackGitDate) == 0)
    fuzz::check(seconds == kFallbackGitSeconds, "a refused date that is not the fallback");
  // A git date must be exactly 24 characters, with 'T' at offset 10 and "+0000" from offset 19.
  // The bound below is the one the message names.
  fuzz::check(std::strlen(text) == 24 && text[10] == 'T' && std::strcmp(text + 19, "+0000") == 0,
              "a date git would not take", text);
  fuzz::check(seconds >= 0 && seconds < 4133980800, "a date outside 1970-2100", text);

  // A date given in seconds reads back as the same seconds.
  char formatted[kGitDateSize];
  // The seconds are formatted again, and the first 19 characters are kept with the 'T' turned into
  // a space. "YYYY-MM-DDTHH:MM:SS+0000" becomes "YYYY-MM-DD HH:MM:SS", which dump_time_seconds
  // must read back as the same seconds.
  format_git_seconds(seconds, formatted, sizeof formatted);
  std::string dump_time(formatted, 19);
  dump_time[10] = ' ';
  fuzz::check(dump_time_seconds(dump_time.c_str()) == seconds,
              "a completion time does not read back as written", dump_time);
  // The raw text read as a completion time is either -1 (refused) or inside the same range.
  const int64_t completed = dump_time_seconds(timestamp.c_str());
  fuzz::check(completed == -1 || (completed >= 0 && completed < 4133980800),
              "a completion time outside 1970-2100", timestamp);
}

// The address must end in "@" plus kAuthorEmailDomain and have a non-empty local part of at most
// 127 bytes. That part may hold only ASCII letters, digits, '.', '_' and '-'.
void check_identities(const std::string &user) {
  char email[kAuthorEmailSize];
  format_author_email(user.c_str(), email, sizeof email);
  const std::string_view address(email);
  const std::string domain = std::string("@") + kAuthorEmailDomain;
  fuzz::check(
      address.size() > domain.size() && address.substr(address.size() - domain.size()) == domain,
      "an address outside the wiki's domain", address);
  const std::string_view local = address.substr(0, address.size() - domain.size());
  fuzz::check(local.size() <= 127, "a local part that is too long", address);
  for (char c : local)
    fuzz::check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-',
                "a byte git or mail would not take in an address", address);

  const std::string name = git_author_name(user.c_str());
  fuzz::check(!name.empty(), "an empty author name");
  fuzz::check(name.find_first_of("<>\n") == std::string::npos, "an author name git would refuse",
              name);
  // git_recorded_ident must leave the name unchanged, so the author git records is the one
  // planned.
  fuzz::check(git_recorded_ident(name) == name, "git would change the author name", name);

  // The fix-up must give valid UTF-8 and be settled: applying it a second time changes nothing.
  const std::string fixed = git_utf8_fixup(user);
  fuzz::check(valid_utf8(fixed) == fixed, "the fixed-up text is not UTF-8", fixed);
  fuzz::check(git_utf8_fixup(fixed) == fixed, "the UTF-8 fix-up is not settled", fixed);
}

// After cleaning, a non-empty message ends in a newline and does not start with an empty line. It
// never has two empty lines in a row ("\n\n\n"), and no line ends in space. A second cleaning must
// change nothing.
void check_message(std::string_view message) {
  const std::string cleaned = git_cleanup_message(message);
  fuzz::check(git_cleanup_message(cleaned) == cleaned, "the message clean-up is not settled");
  if (cleaned.empty()) return;
  fuzz::check(cleaned.back() == '\n', "a cleaned message without its last newline");
  fuzz::check(cleaned.front() != '\n', "a cleaned message that starts with an empty line");
  fuzz::check(cleaned.find("\n\n\n") == std::string::npos, "a run of empty lines");
  size_t start = 0;
  while (start < cleaned.size()) {
    const size_t eol = cleaned.find('\n', start);
    // eol == start is an empty line, which has no last byte to test. Because the message ends in
    // '\n', find never returns npos here.
    fuzz::check(eol == start || !is_git_space(cleaned[eol - 1]), "a line with trailing space");
    start = eol + 1;
  }
}

}  // namespace

// The first byte, read as signed, is the namespace; a set high bit in the second byte multiplies
// it by 1000. For example, 0xFE with 0x80 gives -2 * 1000 = -2000, and 0x05 with 0x00 gives 5. The
// title also serves as a date and as a user name, and the whole rest, NULs included, serves as the
// message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const auto ns = static_cast<int32_t>(static_cast<int8_t>(data[0])) * (data[1] & 0x80 ? 1000 : 1);
  const std::string_view all(reinterpret_cast<const char *>(data) + 2, size - 2);
  pieces in{all};
  const std::string title = in.next();
  const std::string extension = in.next();
  const std::string timestamp = in.next();
  check_paths(ns, title, extension);
  check_dates(timestamp);
  check_dates(title);
  check_identities(title);
  check_message(all);
  return 0;
}
