// Page file names that check out on Windows, macOS and Linux alike, and
// that give back the title they were made from. A title's bytes stay as
// they are except those Windows forbids or that would make the name
// ambiguous, which are written %XX (two uppercase hex digits):
//  - always: bytes below 0x20, space, '"', '*', ':', '<', '>', '?', '\',
//    '|', '%' itself, and '~' (which marks names told apart, below);
//  - a directory's leading or trailing '.' ("." and ".." and ".git" among
//    them), a directory that ends in the page files' extension (so that no
//    directory takes a page file's name), and in the main namespace's root
//    of the flat layout a directory named like a namespace's, in any case:
//    its first or last byte;
//  - a name that is a Windows device name (CON, PRN, AUX, NUL, COM0-COM9,
//    LPT0-LPT9, COM and LPT with a superscript digit, CONIN$, CONOUT$; any
//    case; alone or before a '.'): its first letter.
// An empty part of a title ("A//B") is written "~". A part longer than
// kPortablePieceBytes once written is split into directories: each but
// the last ends in a '%', which no written name otherwise ends in, and
// the parts join again without a '/'. Page files whose paths would differ
// only in letter case are told apart by "~ID" at the end of a name (before
// the extension, or the '%' of a split part): history_plan gives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mw_plan/git_names.h"

// How page files are named: plain, the first rule (git_names.h: the nine
// bytes Windows forbids as '_', lossy, valid on Linux), or portable.
enum class name_rule { plain, portable };

struct name_rule_name {
  name_rule rule;
  const char *name;
};
inline constexpr name_rule_name kNameRules[] = {
    {name_rule::plain, "plain"},
    {name_rule::portable, "portable"},
};
// "plain" or "portable".
const char *name_rule_text(name_rule rule);

// The most bytes of a written title part in one name, before its "~ID"
// and its '%' or extension: a name keeps within 255 bytes whatever the
// extension (kMaxExtensionSize) and page id.
inline constexpr size_t kPortablePieceBytes = 200;

// The portable path of a page: its namespace's directory, in the sharded
// layout the title's shard directories (title_shard.h, of the title as
// the dump stores it), then the title's parts written as above, the last
// one followed by extension. A null title counts as "". extension must be
// valid (valid_page_extension) and must not end in '.'. Allocation failure
// throws std::bad_alloc.
std::string portable_page_path(int32_t namespace_id, const char *title, page_layout layout,
                               std::string_view extension);

// path with "~ID" at the end of its last name: before the extension for a
// page file (is_file), before the '%' of a split part, or at the end.
std::string with_portable_mark(std::string_view name, uint32_t page_id, bool is_file,
                               std::string_view extension);

// The namespace and title a portable path was made from, whatever "~ID"
// marks it carries: false when path is no such path of layout and
// extension (a namespace directory unknown, a shard missing, a '%' not
// followed by two hex digits, a name that does not end in extension).
// Allocation failure throws std::bad_alloc.
bool title_of_portable_path(std::string_view path, page_layout layout, std::string_view extension,
                            int32_t *namespace_id, std::string *title);
