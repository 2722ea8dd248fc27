// Short names for the fixed-width integers every part of the dump generator
// uses: ids, counts and hashes are all unsigned and of known width, so that
// the same arguments give the same bytes on every host.
#pragma once

#include <cstdint>

namespace gen_dump {

using u8 = uint8_t;
using u32 = uint32_t;
using u64 = uint64_t;

}  // namespace gen_dump
