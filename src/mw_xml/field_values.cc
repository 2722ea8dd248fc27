/*
 * Turns an export's field text into the values the store keeps. Timestamps keep only their digits,
 * at most 14. Numbers are parsed after ASCII white space is trimmed from both ends; every parser
 * shares one digit loop that refuses a non-digit or a value past its limit before out is written.
 */
#include "mw_xml/field_values.h"

#include <cstdint>

#include "platform/ascii.h"

void timestamp_digits(std::string_view iso, char *out, size_t out_size) {
  if (out_size == 0) return;
  size_t n = 0;
  for (char c : iso) {
    // n + 1 >= out_size keeps a byte for the NUL. With out_size 15 and "2004-01-15T08:51:04Z", the
    // loop stops at n == 14 and out[14] takes the terminator.
    if (n + 1 >= out_size || n == 14) break;
    if (ascii::is_digit(static_cast<unsigned char>(c))) out[n++] = c;
  }
  out[n] = '\0';
}

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && ascii::is_space(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && ascii::is_space(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool magnitude(std::string_view digits, uint64_t limit, uint64_t *out) {
  if (digits.empty()) return false;
  uint64_t value = 0;
  for (char c : digits) {
    if (!ascii::is_digit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // The limit is checked after every digit, so a value fails as soon as it passes it:
    // "4294967296" against UINT32_MAX fails on its tenth digit. The sum stays inside 64 bits
    // because value never exceeds the limit before the next step.
    if (value > limit) return false;
  }
  *out = value;
  return true;
}

}  // namespace

bool parse_unsigned(std::string_view text, uint32_t *out) {
  uint64_t value;
  if (!magnitude(trimmed(text), UINT32_MAX, &value)) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

bool parse_signed(std::string_view text, int32_t *out) {
  text = trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  uint64_t value;
  // A negative value may reach INT32_MAX + 1, so "-2147483648" parses; it is negated as int64_t so
  // that it fits. A lone "-" leaves empty digits and fails.
  if (!magnitude(text, negative ? uint64_t{INT32_MAX} + 1 : INT32_MAX, &value)) return false;
  *out =
      negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
  return true;
}

bool parse_unsigned(std::string_view text, uint64_t *out) {
  // The limit keeps the next step of the sum inside 64 bits.
  return magnitude(trimmed(text), (UINT64_MAX - 9) / 10, out);
}
