// Finding the bytes of each upload version in the wiki's upload folder
// ($wgUploadDirectory, "images/" beside MediaWiki) and checking them
// against what the tables say of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mw_store/uploads.h"
#include "platform/failure.h"

struct mw_store_t;

struct upload_check {
  // By position in store.uploads: the file and its size where the bytes
  // were found and checked, an empty path where there is a problem.
  std::vector<upload_bytes> bytes;
  // In order of position.
  std::vector<upload_problem> problems;
};

// Looks for every upload version of store in folder, whose layout (hashed
// or flat) is told from the folders it holds, and checks each file found:
// its size, and its SHA-1 unless the table gives none. The paths in
// out->bytes begin with folder.
//
// Names come from the dump: one that is empty, ".", "..", or holds a '/',
// never reaches the file system. Files are opened below the folder's own
// descriptor and never through a symbolic link: a link inside the folder,
// even one pointing to the right bytes, counts as no file (a planted link
// must not make the import read, and commit, a file from elsewhere); the
// folder itself is opened as named, links included. Anything but a regular
// file (a folder, a FIFO, a device) counts as no file.
//
// The failure: the folder cannot be opened or is no folder, or a file
// found cannot be read to its end. Missing and different files are no
// failure: they are out->problems, for the caller to weigh.
mw_failure check_upload_folder(const mw_store_t &store, const std::string &folder,
                               upload_check *out);
