// How an import continues a branch that earlier imports wrote: the record
// of the wiki and the options is checked against this import's, and what
// the branch holds already is read so that the plan leaves it out.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "mw_plan/author_addresses.h"
#include "mw_plan/branch_holdings.h"
#include "mw_plan/portable_names.h"
#include "platform/failure.h"

struct mw_export_settings;
struct mw_store_t;

struct continuation {
  // What the branch holds; null when the import appends everything (no
  // notes on the branch, or told to).
  std::shared_ptr<const branch_holdings> holdings;
  std::string record_path;  // in the notes' tree
  std::string record;       // this import's record
  // Where the authors mapping is kept beside it, and its bytes ("": none).
  std::string authors_path;
  std::string authors;
  // The address rule the history is written with (see
  // mw_export_settings::addresses_chosen).
  address_rule addresses = address_rule::ascii;
  // The name rule its files are named by (mw_export_settings::names_chosen).
  name_rule names = name_rule::plain;
  // Where the holdings are kept for the next import, and what the branch
  // held before this one: empty for a branch without notes, null when not
  // read (told to append everything).
  std::string holdings_path;
  std::shared_ptr<const branch_holdings> holdings_base;
  // The branch head ("" for a branch without commits), and whether the
  // notes hold a record of an import into the branch.
  std::string head;
  bool recorded = false;
  // The notes were an older build's, completed by a walk of the history
  // (older_notes.h), and its record agrees with this import's record but
  // for the dump's dates: an import that writes no commit keeps what the
  // walk learnt all the same, so that the next one need not walk again.
  bool older_notes_completed = false;
  // What the import should be told: notes it did not believe.
  std::vector<std::string> warnings;
};

// For the import of store into branch_ref of the repository at root
// (opened). Refuses, unless settings.force, a branch whose record names
// another wiki or other options, a dump older than the one it recorded, or
// one whose history of a page ends before a revision the branch holds of
// it (find_lacking_revision): -1 with the reason in *failure, naming root.
// 0, or -1 with git's message. Allocation failure throws std::bad_alloc.
int prepare_continuation(const char *root, const std::string &branch_ref, const mw_store_t &store,
                         const mw_export_settings &settings, continuation *out,
                         mw_failure *failure);

// Refuses, before anything is written, a branch that holds some of
// page_paths (the files the plan writes) but no notes of an import and no
// record: a clone that has not fetched refs/notes/tessel, a branch written
// before imports kept notes. Continued without them, it would get every
// revision again. 0 for any other (continued.holdings set, the branch
// empty). -1 with the way out in *failure.
int refuse_branch_without_notes(const char *root, const std::string &branch_ref,
                                const continuation &continued,
                                const std::unordered_set<std::string> &page_paths,
                                mw_failure *failure);
