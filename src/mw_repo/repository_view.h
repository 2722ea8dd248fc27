// What a repository holds at one commit, read with git's plumbing: the
// files of its tree, the objects themselves, and the revisions noted on
// refs/notes/tessel along its history. Every function returns 0, or -1
// with git's message in *failure. Allocation failure throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/failure.h"

struct tree_entry {
  std::string mode;  // "100644", "120000", ...
  std::string type;  // "blob", "tree", "commit"
  std::string id;
};

// The commit id rev names in the repository at root, or "" when it names
// none (a branch not yet born, say).
int resolve_commit(const char *root, const std::string &rev, std::string *id, mw_failure *failure);

// Every file of the commit's tree, by its path from the top ('/' between
// parts), as git ls-tree -r lists it.
int list_tree(const char *root, const std::string &commit,
              std::unordered_map<std::string, tree_entry> *files, mw_failure *failure);

// Calls each(index, content) for each of ids, in order, with the bytes of
// that object; an object the repository lacks gets found == false. Objects
// are read in batches, so a large tree never sits in memory whole.
using object_visitor = std::function<void(size_t index, bool found, std::string_view content)>;
int read_objects(const char *root, const std::vector<std::string> &ids, const object_visitor &each,
                 mw_failure *failure);

// The notes on notes_ref of the commits reachable from commit, by the
// revision id each gives ("mediawiki-revision: N"): the whole note.
int noted_revisions(const char *root, const std::string &notes_ref, const std::string &commit,
                    std::unordered_map<uint32_t, std::string> *notes, mw_failure *failure);

// The upload versions the notes on notes_ref of the commits reachable from
// commit name ("mediawiki-upload: NAME@TIMESTAMP"): each key once. 0, or
// -1 with git's message.
int noted_uploads(const char *root, const std::string &notes_ref, const std::string &commit,
                  std::unordered_set<std::string> *keys, mw_failure *failure);
