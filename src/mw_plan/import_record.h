// The record an import leaves in the repository of what it imported: the
// wiki (its database name) and the options that shape paths and contents.
// It lives in the tree of refs/notes/tessel beside the notes, one file per
// branch, so that it travels with the notes to every clone.
#pragma once

#include <cstdint>
#include <string>

#include "mw_plan/author_addresses.h"
#include "mw_plan/portable_names.h"

struct plan_settings;
struct mw_store_t;

// How recent a dump is: its newest revision's time and its completion
// time, in seconds since the epoch (UTC); -1 for what it does not have.
struct dump_dates {
  int64_t newest_revision = -1;
  int64_t completed = -1;
};
dump_dates dump_dates_of(const mw_store_t &store);

// Where the record of the import into branch_ref lives in the notes' tree:
// "tessel/refs/heads/main".
std::string import_record_path(const std::string &branch_ref);

// The record of an import of the wiki wiki_name ("" when the dump does not
// name it) with settings, from a dump of dates: "key: value" lines.
std::string import_record_of(const std::string &wiki_name, const plan_settings &settings,
                             const dump_dates &dates = {});

// Compares the record found in the repository with the one this import
// would write. "" when they agree; otherwise what differs, in the words of
// the command line: "it was imported with --layout=sharded, and this import
// asks for --layout=flat" (asker names who asks). A wiki name either record
// lacks agrees with any; the authors mapping is compared only when
// compare_authors.
std::string record_difference(const std::string &recorded, const std::string &wanted,
                              const char *asker = "this import", bool compare_authors = true);

// The settings a caller left to the record: those it did not choose.
struct settings_chosen {
  bool layout = false;
  bool extension = false;
  bool namespaces = false;
  bool hidden = false;
  bool addresses = false;
  bool names = false;
  bool authors = false;
  bool lfs = false;  // --lfs or --lfs-threshold
};

// Sets in *settings what record says of each setting chosen leaves open:
// the layout, the extension, the namespaces, whether hidden fields were
// left out, the address rule, the name rule, Git LFS and its threshold. A value the record lacks,
// or that an import could not have written (an unknown layout, an extension no page file can end
// in), leaves the setting as it was. The authors mapping is kept apart (recorded_authors.h) and
// taken by the caller.
void take_recorded_settings(const std::string &record, const settings_chosen &chosen,
                            plan_settings *settings);

// Whether a record says its import was given an authors mapping.
bool records_authors(const std::string &record);

// Whether settings' authors mapping is the one record names (by its size
// and digest).
bool authors_as_recorded(const std::string &record, const plan_settings &settings);

// The wiki a record names; "" when it names none.
std::string recorded_wiki(const std::string &record);

// Compares the dates of the dump a record was written from with this
// import's: "" unless this dump's newest revision or completion time is
// older than the recorded one's; otherwise what is older, both dates
// given: "its newest revision is of 2024-01-07 00:00:00, and the last
// import's of 2024-03-05 00:00:00". A date either record lacks agrees.
std::string older_dump_difference(const std::string &recorded, const std::string &wanted);

// Both newest revision dates, whatever their order, in the words of
// older_dump_difference: "its newest revision is of 2024-03-05 00:00:00,
// and the dump last imported has revisions of 2024-03-05 00:00:00".
std::string newest_revisions_compared(const std::string &recorded, const std::string &wanted);

// Whether record was written by a build older than the notes that say
// what each commit left out and which page each "Initialize" commit is
// of: a record without the dump's dates (or no record at all). Such a
// branch's notes leave both unsaid.
bool record_predates_full_notes(const std::string &record);

// Whether record says the import kept hidden fields in (--include-hidden).
bool record_includes_hidden(const std::string &record);

// The address rule a record names: ascii when it names none.
address_rule recorded_address_rule(const std::string &record);

// The name rule a record names: plain when it names none.
name_rule recorded_name_rule(const std::string &record);

// Whether the difference is the wiki's (another wiki's dump), not the
// options'.
bool is_other_wiki(const std::string &recorded, const std::string &wanted);
