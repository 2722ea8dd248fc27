// Making bytes of unknown encoding safe to show as UTF-8.
#pragma once

#include <string>
#include <string_view>

// bytes with every ill-formed part replaced by U+FFFD: each maximal part of
// a sequence that cannot be completed, and each byte that starts none, gives
// one replacement character (Unicode's recommended practice); well-formed
// UTF-8 comes out unchanged. Allocation failure throws std::bad_alloc.
std::string valid_utf8(std::string_view bytes);
