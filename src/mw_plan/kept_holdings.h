// The holdings of a branch kept between imports: a file in the tree of
// refs/notes/tessel, written by the import in the same commit as its
// notes, so that the next import need not read them out of the whole
// history again (and a clone that fetched the notes has it too). It names
// the branch head it describes and the notes commit it was written onto;
// a reader trusts it only while both are still so.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct kept_holdings {
  std::string head;                            // the branch head it describes
  std::string notes_parent;                    // the notes commit its own was made on; "" for none
  std::vector<uint32_t> revisions;             // sorted, each once
  std::map<uint32_t, std::string> page_paths;  // page id -> its file's path
  std::map<uint32_t, uint8_t> marks;           // as branch_holdings::marks
  // As branch_holdings::revision_pages: empty, or one per revision. Files
  // of older builds lack it.
  std::vector<uint32_t> revision_pages;
  // As branch_holdings::uploads and upload_paths. Every file this build
  // writes has the section, empty or not: a file without it is an older
  // build's, which did not keep the uploads its imports committed.
  std::set<std::string> uploads;
  std::map<std::string, std::string> upload_paths;
  bool uploads_kept = true;
};

// Where the holdings of branch_ref live in the notes' tree:
// "tessel-holdings/refs/heads/main".
std::string kept_holdings_path(const std::string &branch_ref);

// The file's bytes: a few text lines, the revision ids as differences from
// the one before, the paths with their lengths, and a SHA-256 of it all at
// the end, so that a truncated or altered file is told from a sound one.
std::string encode_kept_holdings(const kept_holdings &kept);

// An object id as git writes it: 40 (SHA-1) or 64 (SHA-256) lowercase hex
// digits.
bool is_object_id(std::string_view text);

// False for anything but a whole, unaltered file of encode_kept_holdings.
bool decode_kept_holdings(std::string_view bytes, kept_holdings *kept);
