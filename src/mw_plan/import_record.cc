/*
 * Writes and reads the import record, a text of "key: value" lines that an import stores so that a
 * later import can check it against its own options or fill in the options it was not given.
 * import_record_of builds the text from plan_settings and the dump's dates. Every reader goes
 * through value_of, so the order of lines does not matter and a missing key reads as "".
 * record_difference and older_dump_difference compare a stored record with the one this import
 * would write, and word the first mismatch as command-line options. take_recorded_settings copies
 * recorded values into the settings the caller left open.
 */
#include "mw_plan/import_record.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_set>
#include <vector>

#include "mw_plan/git_identity.h"
#include "mw_plan/git_names.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/recorded_authors.h"
#include "mw_store/store.h"

namespace {

// Each key is the text before ": " on its line. record_difference iterates over these same arrays,
// so it can tell keys apart by pointer.
constexpr char kWiki[] = "wiki";
constexpr char kLayout[] = "layout";
constexpr char kExtension[] = "extension";
constexpr char kNamespaces[] = "namespaces";
constexpr char kHidden[] = "hidden fields";
constexpr char kAuthors[] = "authors";
// Written only for the unique rule: a record without it, as every record
// was before there was a choice, is of the ascii rule.
constexpr char kAddresses[] = "addresses";
// Written only for portable names, for the same reason.
constexpr char kNames[] = "names";
// Written only for an import through Git LFS: its threshold in bytes.
constexpr char kLfs[] = "lfs";
// Written only when the dump has them: how recent the imported dump was.
constexpr char kNewestRevision[] = "newest revision";
constexpr char kCompleted[] = "dump completed";

// Gives UTC as zero-padded "YYYY-MM-DD HH:MM:SS", 19 characters, which fits in text. It is "" when
// gmtime_r cannot break the time down. Because the width is fixed, four-digit years sort as text
// in time order.
std::string date_text(int64_t seconds) {
  const time_t at = static_cast<time_t>(seconds);
  struct tm parts {};
  if (gmtime_r(&at, &parts) == nullptr) return "";
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The value of "key: value" in a record; "" when it has none.
std::string value_of(const std::string &record, const std::string &key) {
  // The ": " in the prefix keeps a key from matching a longer one: "names: " does not match a
  // "namespaces: " line, because the sixth byte there is 'p'. The first matching line wins.
  const std::string prefix = key + ": ";
  size_t at = 0;
  while (at < record.size()) {
    size_t end = record.find('\n', at);
    if (end == std::string::npos) end = record.size();
    // The match must start at a line's first byte, so a key's text inside another line's value is
    // never taken.
    if (record.compare(at, prefix.size(), prefix) == 0)
      return record.substr(at + prefix.size(), end - at - prefix.size());
    // On a last line with no newline, end is size(), so at becomes size()+1 and the loop ends.
    at = end + 1;
  }
  return "";
}

// A digest of the mapping, so that the record stays one line whatever the
// authors file holds: the first 16 hex digits of the SHA-256 of the bytes
// the notes keep of it (encode_authors). "" when the crypto library
// refuses.
std::string authors_digest(const plan_settings &settings) {
  const std::string text = encode_authors(settings.authors);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "";
  std::string hex;
  // SHA-256 gives 32 bytes; only the first 8 are used, giving 16 hex digits.
  for (unsigned int i = 0; i < size && i < 8; ++i) {
    char two[3];
    snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// For example, three users give "3 users, " followed by 16 hex digits. authors_as_recorded
// compares this whole text, so both the count and the digest must match.
std::string authors_value(const plan_settings &settings) {
  return settings.authors.empty()
             ? std::string("none")
             : std::to_string(settings.authors.size()) + " users, " + authors_digest(settings);
}

// An empty set means no filter and is written "all".
std::string namespaces_of(const plan_settings &settings) {
  if (settings.namespaces.empty()) return "all";
  // The set's iteration order is unspecified, so sorting makes the same set always write the same
  // text: {14, 0, 2} gives "0,2,14".
  std::vector<int32_t> sorted(settings.namespaces.begin(), settings.namespaces.end());
  std::sort(sorted.begin(), sorted.end());
  std::string list;
  for (int32_t ns : sorted) {
    if (!list.empty()) list += ',';
    list += std::to_string(ns);
  }
  return list;
}

// The namespaces of a record's value: none for "all", else the listed
// numbers. False for a value namespaces_of could not have written.
bool namespaces_from(const std::string &value, std::unordered_set<int32_t> *namespaces) {
  namespaces->clear();
  if (value == "all") return true;
  if (value.empty()) return false;
  size_t at = 0;
  // The <= lets the item after the last comma be read. A trailing comma, as in "0,", yields an
  // empty item and fails.
  while (at <= value.size()) {
    size_t end = value.find(',', at);
    if (end == std::string::npos) end = value.size();
    const std::string item = value.substr(at, end - at);
    char *stop = nullptr;
    errno = 0;
    const long long number = strtoll(item.c_str(), &stop, 10);
    // Rejects empty items, anything after the digits (a lone "-" leaves stop at '-'), overflow
    // from strtoll, and numbers outside int32_t.
    if (item.empty() || *stop != '\0' || errno != 0 || number < INT32_MIN || number > INT32_MAX)
      return false;
    namespaces->insert(static_cast<int32_t>(number));
    at = end + 1;
  }
  return true;
}

// How a recorded value reads on the command line.
std::string as_option(const std::string &key, const std::string &value) {
  if (key == kLayout) return "--layout=" + value;
  if (key == kExtension) return "--extension=" + value;
  if (key == kNamespaces) return value == "all" ? "every namespace" : "--namespaces=" + value;
  if (key == kHidden) return value == "included" ? "--include-hidden" : "hidden fields left out";
  if (key == kAuthors) return value == "none" ? "no authors file" : "an authors file of " + value;
  if (key == kAddresses) return "--addresses=" + value;
  if (key == kNames) return "--names=" + value;
  if (key == kLfs) return value.empty() ? "no --lfs" : "--lfs --lfs-threshold=" + value;
  return value;
}

}  // namespace

// "refs/heads/main" gives "tessel/refs/heads/main".
std::string import_record_path(const std::string &branch_ref) { return "tessel/" + branch_ref; }

dump_dates dump_dates_of(const mw_store_t &store) {
  // newest_revision starts at -1, so a dump whose revisions all have unusable dates keeps -1, and
  // import_record_of then writes no line for it.
  dump_dates dates;
  for (const mw_revision_t &rev : store.revisions) {
    // A date git would not take (given the fallback date) says nothing of
    // the dump's age.
    const int64_t seconds = git_date_seconds(mw_store_timestamp(&store, rev).text);
    if (seconds != kFallbackGitSeconds)
      dates.newest_revision = std::max(dates.newest_revision, seconds);
  }
  dates.completed = dump_time_seconds(store.dump_timestamp);
  return dates;
}

// Checks the newest revision first, then the completion time, and reports only the first one found
// older.
std::string older_dump_difference(const std::string &recorded, const std::string &wanted) {
  struct compared {
    const char *key;
    const char *now_words;
    const char *was_words;
  };
  for (const compared &c : {compared{kNewestRevision, "its newest revision is of ",
                                     ", and the dump last imported has revisions of "},
                            compared{kCompleted, "it was completed on ",
                                     ", and the dump last imported was completed on "}}) {
    const std::string was = value_of(recorded, c.key), now = value_of(wanted, c.key);
    // The same layout on both sides: the texts compare as the dates do.
    if (was.empty() || now.empty() || now >= was) continue;
    std::string told = c.now_words;
    told += now;
    told += c.was_words;
    told += was;
    return told;
  }
  return "";
}

// Unlike older_dump_difference, always returns text, putting placeholder words where a side has no
// date.
std::string newest_revisions_compared(const std::string &recorded, const std::string &wanted) {
  const std::string was = value_of(recorded, kNewestRevision),
                    now = value_of(wanted, kNewestRevision);
  return "its newest revision is of " + (now.empty() ? std::string("no known date") : now) +
         ", and the dump last imported has revisions of " +
         (was.empty() ? std::string("no recorded date") : was);
}

std::string import_record_of(const std::string &wiki_name, const plan_settings &settings,
                             const dump_dates &dates) {
  std::string record;
  // An empty wiki_name writes "wiki: ". value_of reads that back as "", and is_other_wiki treats
  // "" as agreeing with any wiki.
  record += std::string(kWiki) + ": " + wiki_name + "\n";
  record += std::string(kLayout) + ": " + layout_name(settings.layout) + "\n";
  record += std::string(kExtension) + ": " + settings.extension + "\n";
  record += std::string(kNamespaces) + ": " + namespaces_of(settings) + "\n";
  record += std::string(kHidden) + ": " + (settings.hide_deleted ? "left out" : "included") + "\n";
  record += std::string(kAuthors) + ": " + authors_value(settings) + "\n";
  // Optional keys are written only away from their defaults. A record that lacks them therefore
  // reads as ascii, plain and no LFS, which is also how a record written before these keys existed
  // reads.
  if (settings.addresses != address_rule::ascii)
    record += std::string(kAddresses) + ": " + address_rule_text(settings.addresses) + "\n";
  if (settings.names != name_rule::plain)
    record += std::string(kNames) + ": " + name_rule_text(settings.names) + "\n";
  if (settings.lfs)
    record += std::string(kLfs) + ": " + std::to_string(settings.lfs_threshold) + "\n";
  // -1 marks a date the dump lacks. Writing no line lets record_predates_full_notes and
  // older_dump_difference see the absence.
  if (dates.newest_revision >= 0)
    record += std::string(kNewestRevision) + ": " + date_text(dates.newest_revision) + "\n";
  if (dates.completed >= 0)
    record += std::string(kCompleted) + ": " + date_text(dates.completed) + "\n";
  return record;
}

// Also true for an empty record, since value_of finds nothing in "".
bool record_predates_full_notes(const std::string &record) {
  return value_of(record, kNewestRevision).empty() && value_of(record, kCompleted).empty();
}

bool record_includes_hidden(const std::string &record) {
  return value_of(record, kHidden) == "included";
}

// A missing key and an unknown name both fall back to ascii.
address_rule recorded_address_rule(const std::string &record) {
  const std::string value = value_of(record, kAddresses);
  for (const address_rule_name &known : kAddressRules)
    if (value == known.name) return known.rule;
  return address_rule::ascii;
}

name_rule recorded_name_rule(const std::string &record) {
  const std::string value = value_of(record, kNames);
  for (const name_rule_name &known : kNameRules)
    if (value == known.name) return known.rule;
  return name_rule::plain;
}

bool is_other_wiki(const std::string &recorded, const std::string &wanted) {
  const std::string was = value_of(recorded, kWiki), now = value_of(wanted, kWiki);
  // Only two names that are both present and unequal count as another wiki.
  return !was.empty() && !now.empty() && was != now;
}

std::string record_difference(const std::string &recorded, const std::string &wanted,
                              const char *asker, bool compare_authors) {
  // The wiki is checked first, so a dump of another wiki is reported as such and not as an option
  // mismatch.
  if (is_other_wiki(recorded, wanted))
    return "it holds the history of the wiki '" + value_of(recorded, kWiki) +
           "', and this dump is of the wiki '" + value_of(wanted, kWiki) + "'";
  const std::string asks = std::string(", and ") + asker + " asks for ";
  // The order of this list sets which difference is reported when several exist; only the first is
  // returned.
  for (const char *key : {kLayout, kExtension, kNamespaces, kHidden, kAuthors}) {
    if (key == kAuthors && !compare_authors) continue;
    const std::string was = value_of(recorded, key), now = value_of(wanted, key);
    // A key an older record lacks cannot be compared.
    if (was.empty() || was == now) continue;
    return "it was imported with " + as_option(key, was) + asks + as_option(key, now);
  }
  // These are compared through recorded_address_rule, not as raw text, so a record that lacks the
  // key agrees with one naming ascii.
  const char *was = address_rule_text(recorded_address_rule(recorded));
  const char *now = address_rule_text(recorded_address_rule(wanted));
  if (std::string(was) != now)
    return "it was imported with " + as_option(kAddresses, was) + asks + as_option(kAddresses, now);
  was = name_rule_text(recorded_name_rule(recorded));
  now = name_rule_text(recorded_name_rule(wanted));
  if (std::string(was) != now)
    return "it was imported with " + as_option(kNames, was) + asks + as_option(kNames, now);
  // No record before the option had the key: those imports did without.
  const std::string lfs_was = value_of(recorded, kLfs), lfs_now = value_of(wanted, kLfs);
  // Compared as raw text: "lfs: 1024" against a missing key reports "--lfs --lfs-threshold=1024"
  // against "no --lfs".
  if (lfs_was != lfs_now)
    return "it was imported with " + as_option(kLfs, lfs_was) + asks + as_option(kLfs, lfs_now);
  return "";
}

std::string recorded_wiki(const std::string &record) { return value_of(record, kWiki); }

bool records_authors(const std::string &record) {
  const std::string value = value_of(record, kAuthors);
  // "none" means the import was written without a mapping; a missing key also gives false.
  return !value.empty() && value != "none";
}

bool authors_as_recorded(const std::string &record, const plan_settings &settings) {
  return value_of(record, kAuthors) == authors_value(settings);
}

void take_recorded_settings(const std::string &record, const settings_chosen &chosen,
                            plan_settings *settings) {
  // A layout name not found in kPageLayouts assigns nothing, so the setting keeps its value.
  if (!chosen.layout) {
    const std::string value = value_of(record, kLayout);
    for (const page_layout_name &known : kPageLayouts)
      if (value == known.name) settings->layout = known.layout;
  }
  if (!chosen.extension) {
    const std::string value = value_of(record, kExtension);
    if (valid_page_extension(value)) settings->extension = value;
  }
  if (!chosen.namespaces) {
    std::unordered_set<int32_t> namespaces;
    // namespaces_from fills a local set, so a value that fails to parse leaves
    // settings->namespaces untouched.
    if (namespaces_from(value_of(record, kNamespaces), &namespaces))
      settings->namespaces = std::move(namespaces);
  }
  if (!chosen.hidden) {
    const std::string value = value_of(record, kHidden);
    if (value == "left out" || value == "included") settings->hide_deleted = value == "left out";
  }
  // The empty-record guard keeps a missing record from resetting the rules. A record that exists
  // but lacks the key does set ascii or plain.
  if (!chosen.addresses && !record.empty()) settings->addresses = recorded_address_rule(record);
  if (!chosen.names && !record.empty()) settings->names = recorded_name_rule(record);
  // A record without "lfs" turns LFS off, because value is "" and lfs becomes false.
  if (!chosen.lfs && !record.empty()) {
    const std::string value = value_of(record, kLfs);
    char *stop = nullptr;
    errno = 0;
    const unsigned long long threshold = strtoull(value.c_str(), &stop, 10);
    // strtoull accepts a leading '-' and wraps it, so the sign is refused here. "1048576" sets a
    // threshold of 1048576; "12ab" stops at 'a' and turns LFS off; an overflow sets errno.
    settings->lfs = !value.empty() && value[0] != '-' && *stop == '\0' && errno == 0;
    if (settings->lfs) settings->lfs_threshold = threshold;
  }
}
