/*
 * Checks UTF-8 against the lead-byte rules of rule_for. valid_utf8 copies each well-formed
 * sequence and puts kReplacement in place of each broken one. utf8_sequence_size measures one
 * sequence at the front of its input and returns 0 when that sequence is malformed or cut short.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts (0: none), and the range its
// second byte must fall in; later bytes are 0x80-0xBF.
struct lead_rule {
  int length;
  uint8_t low, high;
};

lead_rule rule_for(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  // A second byte of at least 0xA0 after 0xE0, like 0x90 after 0xF0, rules out overlong encodings.
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing past U+10FFFF
  return {0, 0, 0};
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const lead_rule rule = rule_for(lead);
    // good counts the lead and the bytes that matched. i then skips only those, and the byte that
    // broke the run is looked at afresh as a lead. For E2 82 41, good reaches 2, one replacement
    // is written, then 41 is copied.
    size_t good = 1;  // bytes of the sequence that fit so far
    while (rule.length != 0 && good < static_cast<size_t>(rule.length) && i + good < bytes.size()) {
      const uint8_t c = static_cast<uint8_t>(bytes[i + good]);
      const uint8_t low = good == 1 ? rule.low : 0x80;
      const uint8_t high = good == 1 ? rule.high : 0xBF;
      if (c < low || c > high) break;
      ++good;
    }
    if (rule.length != 0 && good == static_cast<size_t>(rule.length))
      out.append(bytes.substr(i, good));
    else
      out += kReplacement;
    i += good;
  }
  return out;
}

size_t utf8_sequence_size(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return 1;
  const lead_rule rule = rule_for(lead);
  const auto length = static_cast<size_t>(rule.length);
  // A sequence cut off by the end of bytes counts as malformed here, while valid_utf8 replaces it
  // instead.
  if (length == 0 || bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c < (i == 1 ? rule.low : 0x80) || c > (i == 1 ? rule.high : 0xBF)) return 0;
  }
  return length;
}
