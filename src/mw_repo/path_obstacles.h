// What stands in the way of the page files in an existing repository:
// a file or link where a page file needs a directory, a directory or link
// where it would write a file, attributes that would change its bytes.
#pragma once

#include <string>
#include <unordered_set>

#include "platform/failure.h"

// Fails, before anything is written, when a page path (relative to root,
// whose directory root_fd is) meets, in the branch's tree, the index or the
// work tree: a file or symbolic link where one of its directories would be,
// or a directory, symbolic link or submodule where the page file would be.
// Fast-import would replace such an entry in the tree (the owner's file
// gone from the commit), and a page file cannot be written there. 0, or -1
// with a message naming the entry and saying what to do.
int refuse_path_obstacles(const char *root, int root_fd,
                          const std::unordered_set<std::string> &page_paths, mw_failure *failure);

// Fails when the repository's own attributes (.gitattributes, info/
// attributes) would convert or filter page files on their way into git
// (text, eol, crlf, filter, ident, working-tree-encoding): the texts would
// not be kept byte for byte, and the two engines would disagree.
int refuse_converting_attributes(const char *root,
                                 const std::unordered_set<std::string> &page_paths,
                                 mw_failure *failure);
