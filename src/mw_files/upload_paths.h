// Where MediaWiki puts the bytes of an upload version inside its upload
// folder, by the names the dump gives. Pure: nothing here touches the
// file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mw_store/uploads.h"

struct mw_store_t;

// Whether a name from the dump (a file name, an archive name, a storage
// key) may stand for one entry of a folder: not empty, not "." or "..",
// no '/' and no NUL. The dump is untrusted: "../../etc/passwd" as an
// archive name must never be opened, wherever it would lead.
bool safe_entry_name(std::string_view name);

// "a/ab/" for a name whose MD5 begins with the hex digits a, b: the folders
// of a hashed upload folder ($wgHashedUploadDirectory) that hold the file
// and, under "archive/", its older versions. The name is hashed as the
// tables store it, with underscores. "" when the crypto library refuses
// MD5.
std::string hashed_folders(std::string_view name);

// The key a version's bytes take in the deleted zone: the SHA-1 in base 36
// and the name's extension lower-cased, with the few spellings MediaWiki
// makes one ("jpeg" as "jpg", "tiff" as "tif"...); an extension of other
// than letters and digits is dropped. "" without a SHA-1.
std::string deleted_storage_key(std::string_view sha1, std::string_view name);

// The places a version's bytes may be, relative to the upload folder, the
// likeliest first: those of the layout the folder was found to use
// (hashed), then those of the other, then, for an older version hidden by
// revision deletion, the deleted zone its bytes were moved to. Empty when a
// name is unsafe: such a version has nowhere to be.
std::vector<std::string> upload_places(const mw_store_t &store, const mw_upload_t &upload,
                                       bool hashed);
