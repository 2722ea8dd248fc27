// The lines of .gitattributes that send uploaded files through Git LFS.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kAttributesPath[] = ".gitattributes";

// The pattern that matches the upload file at path (relative to the root,
// '/' between its parts): "*.EXT" for its extension as it is (git matches
// patterns with the case they have, so "Photo.JPG" gives "*.JPG"), or,
// for a name without one or with an extension of other bytes than ASCII
// letters, digits, '_', '-' and '+', the path itself anchored at the root,
// its glob characters escaped and the whole C-quoted when it holds white
// space, '"' or a control byte.
std::string lfs_pattern(std::string_view path);

// "PATTERN filter=lfs diff=lfs merge=lfs -text\n".
std::string lfs_attributes_line(const std::string &pattern);
