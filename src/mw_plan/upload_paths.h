// Where an uploaded file's versions are written: beside its File page's
// file, under the name the page's file has without the page extension, so
// that "File/Logo.png" sits next to "File/Logo.png.wiki" in every layout
// and under every name rule.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "mw_plan/git_names.h"
#include "mw_plan/portable_names.h"

// The path of the upload named name (the title without "File:", as the
// dump stores it). Under plain names a name that already ends in the
// extension keeps it, and so has its page's path: place_upload keeps them
// apart. Allocation failure throws std::bad_alloc.
std::string upload_file_path(const char *name, page_layout layout, name_rule names,
                             std::string_view extension);

// path, or when it is a page file or a directory of one (taken holds every
// page path and every directory on the way), or taken already by another
// upload's name (names holds the upload paths placed so far), path with
// "~file" before the extension of its last name as often as needed. The
// result joins names. Allocation failure throws std::bad_alloc.
std::string place_upload(std::string path, const std::unordered_set<std::string> &taken,
                         std::unordered_set<std::string> *names);

// Every path of paths and every directory on the way to one.
std::unordered_set<std::string> paths_and_directories(const std::unordered_set<std::string> &paths);
