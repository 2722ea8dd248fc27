// Ids as MediaWiki writes them into its tables and content addresses.
#pragma once

#include <cstdint>
#include <string_view>

// Decimal digits and nothing else, at most 2^32-1, into *out. False for
// anything else (a sign, other bytes, no digits, too large), which would
// become another id once cut to 32 bits. *out is left alone on false.
inline bool parse_decimal_id(std::string_view digits, uint32_t *out) {
  if (digits.empty()) return false;
  uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  *out = static_cast<uint32_t>(value);
  return true;
}
