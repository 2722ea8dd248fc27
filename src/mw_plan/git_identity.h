// What a revision's commit says about who made it and when: the date text
// and the author name and address handed to git.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The importer's own identity: author and committer of the commits that no
// wiki user made, and committer address of every revision commit.
inline constexpr char kImporterName[] = "MediaWiki Importer";
inline constexpr char kImporterEmail[] = "importer@wiki.invalid";
// The pseudo-domain of every author address; ".invalid" can never resolve.
inline constexpr char kAuthorEmailDomain[] = "wiki.invalid";
inline constexpr char kDefaultAuthorName[] = "MediaWiki User";
// The author of a revision whose user revision deletion hid.
inline constexpr char kHiddenUser[] = "(username removed)";
// The message of a commit whose edit summary revision deletion hid (and
// hidden fields are left out).
inline constexpr char kHiddenCommentSubject[] = "(edit summary removed)";
// Date of a revision whose timestamp git could not take.
inline constexpr char kFallbackGitDate[] = "2020-01-01T00:00:00+0000";

// kFallbackGitDate as seconds since the epoch.
inline constexpr int64_t kFallbackGitSeconds = 1577836800;

// Buffer sizes the export uses.
inline constexpr size_t kGitDateSize = 32;
inline constexpr size_t kAuthorEmailSize = 256;

// Writes the MediaWiki timestamp YYYYMMDDHHMMSS (UTC) as
// "YYYY-MM-DDTHH:MM:SS+0000"; bytes after the 14th are ignored. A null or
// shorter timestamp, a non-digit among the 14 bytes, a field out of range
// (month 01-12, day 01-31, hour 00-23, minute and second 00-59) or a year
// outside 1970-2099, which git refuses, gives kFallbackGitDate. Cut to
// out_size - 1 bytes; a null out or zero out_size writes nothing.
void format_git_date(const char *timestamp, char *out, size_t out_size);

// Writes "<local>@wiki.invalid", the local part being the ASCII letters,
// digits, '.', '_' and '-' of user in their order, at most 127 of them, or
// "user" when there are none. A null user counts as "". Cut to
// out_size - 1 bytes; a null out or zero out_size writes nothing.
void format_author_email(const char *user, char *out, size_t out_size);

// The user name as git records it: leading and trailing bytes up to 0x20 and
// . , : ; < > " \ ' trimmed, then '<', '>' and '\n' dropped; when nothing is
// left (or user is null), kDefaultAuthorName. Handing git the reduced name
// keeps it from refusing a name it would empty. Allocation failure throws
// std::bad_alloc.
std::string git_author_name(const char *user);

// The MediaWiki timestamp as seconds since the epoch (UTC), by the rules of
// format_git_date: what git records for that date text, kFallbackGitSeconds
// for a timestamp git could not take. A day past the end of its month runs
// on into the next, as in git's own reading.
int64_t git_date_seconds(const char *timestamp);

// The completion time of a dump, "YYYY-MM-DD HH:MM:SS" as mysqldump writes
// it (the hour may be padded with a blank; taken as UTC), in seconds since the epoch; -1 when text
// is not such a time between 1970 and 2099.
int64_t dump_time_seconds(const char *text);

// Writes seconds since the epoch as "YYYY-MM-DDTHH:MM:SS+0000". Cut to
// out_size - 1 bytes; a null out or zero out_size writes nothing.
void format_git_seconds(int64_t seconds, char *out, size_t out_size);

// An identity text as git records it: bytes up to 0x20 and
// . , : ; < > " \ ' trimmed from both ends, '<', '>' and '\n' dropped. git
// does this to the names and addresses it is handed; fast-import records
// what it is given, so both engines are handed the result.
std::string git_recorded_ident(const std::string &text);

// text as git commit records it in a commit object: every byte that does not
// start a valid UTF-8 sequence (by git's own, stricter test) is taken as
// Latin-1 and written as the two bytes of its UTF-8 form. fast-import keeps
// bytes as they come, so both engines are handed the result.
std::string git_utf8_fixup(const std::string &text);
