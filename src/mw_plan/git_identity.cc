/*
 * Turns a revision's MediaWiki timestamp, user name and texts into the date text, seconds, author
 * name, address and bytes git records. Timestamps are read into date_fields at fixed digit offsets
 * and checked against the range git takes, and a failing one gives the fallback date. Names are
 * trimmed the way git trims identities, and text is made valid UTF-8 by git's own test.
 */
#include "mw_plan/git_identity.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/ascii.h"

namespace {

constexpr size_t kTimestampLen = 14;
constexpr size_t kLocalPartSize = 128;

// Reads the decimal field of n digits at ts + at; false when a byte is not a
// digit.
bool read_field(const char *ts, size_t at, size_t n, int *value) {
  // This reads no length itself. Each caller first makes sure ts holds at + n bytes, by strnlen in
  // git_accepts and dump_time_seconds.
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!ascii::is_digit(ts[i])) return false;
    v = v * 10 + (ts[i] - '0');
  }
  *value = v;
  return true;
}

struct date_fields {
  int year, month, day, hour, minute, second;
};

// Only digits reach here, so no field is negative. A day of 31 passes in every month, and
// days_since_epoch runs it on into the next month.
bool in_git_range(const date_fields &f) {
  return f.year >= 1970 && f.year <= 2099 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= 31 && f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

// Reads YYYYMMDDHHMMSS; the offsets say where each field starts, so the
// same reader takes mysqldump's "YYYY-MM-DD HH:MM:SS".
bool read_date(const char *ts, const size_t (&at)[6], date_fields *f) {
  return read_field(ts, at[0], 4, &f->year) && read_field(ts, at[1], 2, &f->month) &&
         read_field(ts, at[2], 2, &f->day) && read_field(ts, at[3], 2, &f->hour) &&
         read_field(ts, at[4], 2, &f->minute) && read_field(ts, at[5], 2, &f->second) &&
         in_git_range(*f);
}

constexpr size_t kMediaWikiOffsets[6] = {0, 4, 6, 8, 10, 12};
constexpr size_t kDumpTimeOffsets[6] = {0, 5, 8, 11, 14, 17};
constexpr size_t kDumpTimeLen = 19;

bool git_accepts(const char *ts, date_fields *f) {
  if (ts == nullptr || strnlen(ts, kTimestampLen) < kTimestampLen) return false;
  return read_date(ts, kMediaWikiOffsets, f);
}

// Days before the first of the month, counted from 1970-01-01; the day of
// the month is added on linearly, as git does, so "02-30" is March's first
// or second.
int64_t days_since_epoch(int year, int month, int day) {
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // (year - 1969) / 4 counts the leap years before year. For 2000-03-01 this gives 30 * 365 + 7 +
  // 59 + 0 = 11016, and the leap day of 2000 adds one, making 11017.
  int64_t days = static_cast<int64_t>(year - 1970) * 365 + (year - 1969) / 4 +
                 kDaysBefore[month - 1] + (day - 1);
  bool leap = year % 4 == 0;  // exact for 1970-2099
  if (leap && month > 2) ++days;
  return days;
}

int64_t seconds_of(const date_fields &f) {
  return days_since_epoch(f.year, f.month, f.day) * 86400 + int64_t{f.hour} * 3600 +
         int64_t{f.minute} * 60 + f.second;
}

// The bytes git trims from both ends of a name (ident.c calls them crud).
bool trimmed_by_git(unsigned char c) { return c <= 0x20 || strchr(".,:;<>\"\\'", c) != nullptr; }

bool kept_in_email(unsigned char c) {
  return ascii::is_alnum(c) || c == '.' || c == '_' || c == '-';
}

}  // namespace

void format_git_date(const char *timestamp, char *out, size_t out_size) {
  if (out == nullptr || out_size == 0) return;
  date_fields f;
  if (!git_accepts(timestamp, &f)) {
    snprintf(out, out_size, "%s", kFallbackGitDate);
    return;
  }
  const char *t = timestamp;
  // The fields are copied from the text as they stand, since they are already checked as digits in
  // range: 20150102030405 gives 2015-01-02T03:04:05+0000.
  snprintf(out, out_size, "%.4s-%.2s-%.2sT%.2s:%.2s:%.2s+0000", t, t + 4, t + 6, t + 8, t + 10,
           t + 12);
}

void format_author_email(const char *user, char *out, size_t out_size) {
  if (out == nullptr || out_size == 0) return;
  char local[kLocalPartSize];
  size_t n = 0;
  for (const char *p = user != nullptr ? user : ""; *p != '\0' && n < kLocalPartSize - 1; ++p)
    if (kept_in_email(static_cast<unsigned char>(*p))) local[n++] = *p;
  local[n] = '\0';
  snprintf(out, out_size, "%s@%s", n != 0 ? local : "user", kAuthorEmailDomain);
}

std::string git_author_name(const char *user) {
  if (user == nullptr) return kDefaultAuthorName;
  std::string name = git_recorded_ident(user);
  return name.empty() ? std::string(kDefaultAuthorName) : name;
}

int64_t git_date_seconds(const char *timestamp) {
  date_fields f;
  return git_accepts(timestamp, &f) ? seconds_of(f) : kFallbackGitSeconds;
}

int64_t dump_time_seconds(const char *text) {
  date_fields f;
  if (text == nullptr || strnlen(text, kDumpTimeLen) < kDumpTimeLen) return -1;
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return -1;
  // mysqldump pads the hour with a blank: "2015-11-22  7:02:45".
  char padded[kDumpTimeLen + 1];
  memcpy(padded, text, kDumpTimeLen);
  padded[kDumpTimeLen] = '\0';
  // Only the hour's first byte may be a blank, and the copy lets it become '0', so "2015-11-22
  // 7:02:45" reads as 07:02:45.
  if (padded[11] == ' ') padded[11] = '0';
  return read_date(padded, kDumpTimeOffsets, &f) ? seconds_of(f) : -1;
}

void format_git_seconds(int64_t seconds, char *out, size_t out_size) {
  if (out == nullptr || out_size == 0) return;
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  snprintf(out, out_size, "%04d-%02d-%02dT%02d:%02d:%02d+0000", tm.tm_year + 1900, tm.tm_mon + 1,
           tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string git_recorded_ident(const std::string &text) {
  size_t begin = 0, end = text.size();
  while (begin < end && trimmed_by_git(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && trimmed_by_git(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string kept;
  kept.reserve(end - begin);
  for (size_t i = begin; i < end; ++i)
    if (text[i] != '<' && text[i] != '>' && text[i] != '\n') kept += text[i];
  return kept;
}

namespace {

// The length of the valid UTF-8 sequence at p (of len bytes), or 0 where
// git's commit check would call it invalid: overlong forms, surrogates,
// code points past U+10FFFF, U+xxFFFE/U+xxFFFF and U+FDD0..U+FDEF.
size_t valid_sequence(const unsigned char *p, size_t len) {
  static constexpr uint32_t kMaxCodepoint[] = {0x7f, 0x7ff, 0xffff, 0x10ffff};
  unsigned char c = p[0];
  int more = 0;
  // Each 1 bit after the leading one adds a continuation byte, so 0xC3 gives more = 1 and 0xE2
  // gives 2. A lone continuation byte (10xxxxxx) gives 0 and is refused.
  while (c & 0x40) {
    c = static_cast<unsigned char>(c << 1);
    ++more;
  }
  if (more < 1 || more > 3 || len < static_cast<size_t>(more) + 1) return 0;
  uint32_t codepoint = (c & 0x7f) >> more;
  for (int i = 1; i <= more; ++i) {
    if ((p[i] & 0xc0) != 0x80) return 0;
    codepoint = (codepoint << 6) | (p[i] & 0x3f);
  }
  // A code point that fits in fewer bytes is overlong: C0 80 decodes to 0, below 0x80, and is
  // refused.
  if (codepoint < kMaxCodepoint[more - 1] + 1 || codepoint > kMaxCodepoint[more]) return 0;
  // The mask keeps the bits that place a code point in D800..DFFF, the surrogates.
  if ((codepoint & 0x1ff800) == 0xd800) return 0;
  if ((codepoint & 0xfffe) == 0xfffe) return 0;
  if (codepoint >= 0xfdd0 && codepoint <= 0xfdef) return 0;
  return static_cast<size_t>(more) + 1;
}

}  // namespace

std::string git_utf8_fixup(const std::string &text) {
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i++]);
      continue;
    }
    const size_t len = valid_sequence(p + i, n - i);
    if (len != 0) {
      out.append(text, i, len);
      i += len;
    } else {
      // The byte is read as Latin-1 and written as its two-byte UTF-8 form, so a lone 0xE9 becomes
      // C3 A9. The output can therefore be up to twice the input's size.
      out += static_cast<char>(0xc0 + (p[i] >> 6));
      out += static_cast<char>(0x80 + (p[i] & 0x3f));
      ++i;
    }
  }
  return out;
}
