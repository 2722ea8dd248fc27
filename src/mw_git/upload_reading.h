// Reading the bytes of one upload version where they are kept, block by
// block: a file of any size passes through without being held whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "mw_store/uploads.h"
#include "platform/failure.h"

// The most bytes handed on at a time.
inline constexpr size_t kUploadBlockSize = size_t{1} << 20;

// Hands the where.size bytes at where.offset of the file where.path to
// each, in order, in blocks of at most kUploadBlockSize bytes (none for an
// empty version). each returns 0, or -1 having described its failure.
// A file that cannot be read, or holds fewer bytes than it should, is a
// failure named in *failure ("The uploaded file PATH ..."), whatever was
// handed on before. 0 or -1.
int read_upload_blocks(const upload_bytes &where, const std::function<int(std::string_view)> &each,
                       mw_failure *failure);
