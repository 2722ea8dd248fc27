// Where a page's file lives in the repository: its name from the title, its
// directory from the namespace and from the slashes of the title.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Size of the buffer the export gives sanitize_title_to_filename; names are
// at most kFileNameSize - 3 (253) bytes.
inline constexpr size_t kFileNameSize = 256;

// The work directory of an import, in the root beside the pages.
inline constexpr char kWorkDirName[] = ".tessel_tmp";

// The page files' extension unless the caller chooses another.
inline constexpr char kDefaultExtension[] = ".wiki";
// The longest extension valid_page_extension accepts.
inline constexpr size_t kMaxExtensionSize = 32;

// Writes the file name of a title into out: the title's bytes with space,
// '"', '*', ':', '<', '>', '?', '\' and '|' each written as '_', cut to
// out_size - 8 bytes, then ".wiki" unless the name already ends in exactly
// ".wiki". A slash stays a slash. Null title or out, or out_size below 8:
// out is not touched at all.
void sanitize_title_to_filename(const char *title, char *out, size_t out_size);

// The same with another extension: the title is cut to out_size - 3 bytes
// less the extension's length (out_size - 8 for ".wiki"), and out_size must
// leave that room. extension has at most kMaxExtensionSize bytes.
void sanitize_title_to_filename(const char *title, char *out, size_t out_size,
                                std::string_view extension);

// The directory of a namespace's pages, relative to the root: "" for 0,
// "Talk", "User", ... "Category_talk" for 1 to 15, "Namespace_N" otherwise.
std::string namespace_directory(int32_t namespace_id);

// How page files are spread over directories. flat: every page of a
// namespace in its namespace's directory (the root for the main one).
// sharded: two levels more in each namespace's directory, from the MD5 of
// the title (see title_shard.h), so that no directory grows with the wiki.
enum class page_layout { flat, sharded };

// The layouts by the names the command line, the dry run and the record of
// an import use for them.
struct page_layout_name {
  page_layout layout;
  const char *name;
};
inline constexpr page_layout_name kPageLayouts[] = {
    {page_layout::flat, "flat"},
    {page_layout::sharded, "sharded"},
};
// "flat" or "sharded".
const char *layout_name(page_layout layout);

// The folders every page path starts with: its namespace's and, in the
// sharded layout, the title's shards; *in_root tells whether what follows
// still sits at the root, beside the namespace folders. Allocation failure
// throws std::bad_alloc.
std::string page_path_start(int32_t namespace_id, const char *title, page_layout layout,
                            bool *in_root);

// The path of a page's file relative to the repository root, '/' between
// its parts: the namespace directory, in the sharded layout the title's two
// shard directories, then the file name of the title, whose slashes lead
// into subdirectories. No part is empty, ".", "..", or a name
// git refuses to track, no directory takes a page file's name, and no
// article's directory takes a namespace's: such directory parts get one '_'
// more, in a way that keeps different titles apart. A null title counts as
// "". In the sharded layout the root holds only the shard and namespace
// directories, so a title's first directory needs no keeping apart from a
// namespace's. The file name ends in extension (see
// sanitize_title_to_filename), and the rule that keeps directories from
// taking a page file's name applies to that extension. Allocation failure
// throws std::bad_alloc.
std::string page_file_path(int32_t namespace_id, const char *title,
                           page_layout layout = page_layout::flat,
                           std::string_view extension = kDefaultExtension);

// Whether extension can end every page file's name: a '.' and then 1 to
// kMaxExtensionSize - 1 ASCII letters, digits or ". - _ + ~", and not a
// name a page of an empty title could not have (".", "..", ".git").
bool valid_page_extension(std::string_view extension);
