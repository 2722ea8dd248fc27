// Authors files in git-svn's format: one "wiki user = Full Name <address>"
// a line, '#' comments and blank lines allowed, and a '#' comment after
// the address too (as tessel authors writes the revision counts).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "mw_import/authors_listing.h"
#include "mw_plan/history_plan.h"

using authors_map = std::unordered_map<std::string, mapped_identity>;

// Reads one line (without its line feed). The wiki user name is what
// stands before the first " = " (or, without one, the first '='), blanks
// around it dropped; the identity follows as "Name <address>". True with
// *is_entry false for a blank or comment line; false when the line does
// not parse.
bool parse_authors_line(const std::string &line, bool *is_entry, std::string *user,
                        mapped_identity *identity);

// Reads the authors file at path into *authors. False with *problem set to
// "<path>:<line>: ..." for the first line that does not parse or names a
// user a second time, or "<path>: <reason>" when it cannot be read.
bool read_authors_file(const std::string &path, authors_map *authors, std::string *problem);

// The line tessel authors writes for a user: "user = Name <address>" with
// the identity the import gives the user's revisions (counted.name and
// counted.email), then "  # N revisions". An empty string when no line
// could carry the user name back unchanged (a line feed in it, blanks
// around it, a " = " or a leading '#').
std::string authors_line(const author_count &counted);
