// The values of an export's fields, as the store keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// "2004-01-15T08:51:04Z" -> "20040115085104": the first 14 digits, in
// order, into out (at least 15 bytes), NUL-terminated; fewer when the text
// has fewer.
void timestamp_digits(std::string_view iso, char *out, size_t out_size);

// Decimal text with white space around it; false (out untouched) for
// anything else or a value out of range.
bool parse_unsigned(std::string_view text, uint32_t *out);
bool parse_signed(std::string_view text, int32_t *out);
bool parse_unsigned(std::string_view text, uint64_t *out);
