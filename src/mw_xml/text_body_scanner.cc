#include "mw_xml/text_body_scanner.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/utf8.h"

namespace {

enum byte_class : uint8_t {
  kPlain,  // a character of its own: printable ASCII, tab
  kLineFeed,
  kReturn,
  kLess,
  kAmpersand,
  kBracket,  // ']', the start of a "]]>" that content must not hold
  kLead2,    // the first byte of a 2-, 3- or 4-byte UTF-8 sequence
  kLead3,
  kLead4,
  kRefused,  // a control character XML excludes, or no UTF-8 lead byte
};

struct class_table {
  uint8_t of[256];
  constexpr class_table() : of{} {
    for (int c = 0; c < 256; ++c) of[c] = kRefused;
    for (int c = 0x20; c < 0x80; ++c) of[c] = kPlain;
    of[static_cast<int>('\t')] = kPlain;
    of[static_cast<int>('\n')] = kLineFeed;
    of[static_cast<int>('\r')] = kReturn;
    of[static_cast<int>('<')] = kLess;
    of[static_cast<int>('&')] = kAmpersand;
    of[static_cast<int>(']')] = kBracket;
    for (int c = 0xC2; c <= 0xDF; ++c) of[c] = kLead2;
    for (int c = 0xE0; c <= 0xEF; ++c) of[c] = kLead3;
    for (int c = 0xF0; c <= 0xF4; ++c) of[c] = kLead4;
  }
};

constexpr class_table kClass{};

// The first byte at or after p that needs a look of its own: other than
// printable ASCII (DEL included), or '<', '&', ']'. Reads whole blocks of
// 16 or 8 bytes only, so it may stop short of `end` before a plain byte.
#if defined(__SSE2__)
const uint8_t *skip_plain(const uint8_t *p, const uint8_t *end) {
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i less = _mm_set1_epi8('<');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i bracket = _mm_set1_epi8(']');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Signed, bytes from 0x80 up are below 0x20 too.
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, less)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, ampersand), _mm_cmpeq_epi8(v, bracket)));
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
  return p;
}
#else
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

inline uint64_t zero_bytes(uint64_t w) { return (w - kOnes) & ~w & kHighs; }

const uint8_t *skip_plain(const uint8_t *p, const uint8_t *end) {
  while (end - p >= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    // The high bit of each special byte, and perhaps of bytes after the
    // first one: a borrow only runs upwards.
    const uint64_t special = (w & kHighs) | ((w - 0x20 * kOnes) & ~w & kHighs) |
                             zero_bytes(w ^ ('<' * kOnes)) | zero_bytes(w ^ ('&' * kOnes)) |
                             zero_bytes(w ^ (']' * kOnes));
    if (special != 0) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      return p + __builtin_ctzll(special) / 8;
#else
      return p;
#endif
    }
    p += 8;
  }
  return p;
}
#endif

constexpr int kInvalid = 0;
constexpr int kUnfinished = -1;

// The length of the UTF-8 sequence at p (its first byte a lead byte), 0
// when it is no character XML allows (an overlong form, a surrogate,
// U+FFFE, U+FFFF, past U+10FFFF), -1 when the bytes so far are right but
// end before it does.
int utf8_length(const uint8_t *p, size_t avail) {
  const uint8_t lead = p[0];
  const int n = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  for (int i = 1; i < n; ++i) {
    if (static_cast<size_t>(i) >= avail) return kUnfinished;
    const uint8_t b = p[i];
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return kInvalid;
  }
  if (lead == 0xEF && p[1] == 0xBF && p[2] > 0xBD) return kInvalid;
  return n;
}

bool is_xml_char(uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c < 0xD800) return true;
  if (c < 0xE000) return false;
  if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
  return c < 0x110000;
}

struct reference {
  enum { decoded, unfinished, refer } kind;
  size_t length;  // of the reference in the text, ';' included
  char utf8[4];
  size_t utf8_length;
};

int digit_value(uint8_t c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#65;", "&#x41;": only the forms and values expat takes, in its limits.
reference character_reference(const uint8_t *p, size_t avail) {
  const bool hex = avail > 2 && p[2] == 'x';
  size_t i = hex ? 3 : 2;
  uint32_t value = 0;
  for (;; ++i) {
    if (i >= kLongestBodyToken) return {reference::refer, 0, {}, 0};
    if (i >= avail) return {reference::unfinished, 0, {}, 0};
    if (p[i] == ';') break;
    const int d = digit_value(p[i], hex);
    if (d < 0) return {reference::refer, 0, {}, 0};
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    if (value >= 0x110000) return {reference::refer, 0, {}, 0};
  }
  if (i == (hex ? 3u : 2u) || !is_xml_char(value)) return {reference::refer, 0, {}, 0};
  reference r{reference::decoded, i + 1, {}, 0};
  r.utf8_length = utf8_encode(value, r.utf8);
  return r;
}

// The reference at p (p[0] is '&'): one of XML's five entities, which no
// DTD can redefine, or a character reference. Any other name may be a
// DTD's entity and is expat's.
reference entity_reference(const uint8_t *p, size_t avail) {
  if (avail < 2) return {reference::unfinished, 0, {}, 0};
  if (p[1] == '#') return character_reference(p, avail);
  static constexpr struct {
    const char *name;
    char value;
  } kEntities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
  bool prefix_of_one = false;
  for (const auto &e : kEntities) {
    const size_t n = strlen(e.name);
    const size_t have = avail - 1 < n ? avail - 1 : n;
    if (memcmp(p + 1, e.name, have) != 0) continue;
    if (have < n) {
      prefix_of_one = true;
      continue;
    }
    reference r{reference::decoded, n + 1, {e.value}, 1};
    return r;
  }
  return {prefix_of_one ? reference::unfinished : reference::refer, 0, {}, 0};
}

// At a '<': the end tag `</text` followed by '>' or white space, which ends
// the text; anything else is markup for expat.
body_stop at_less(const uint8_t *p, size_t avail) {
  static constexpr char kEndTag[] = "</text";
  constexpr size_t kEndTagLength = sizeof kEndTag - 1;
  const size_t have = avail < kEndTagLength ? avail : kEndTagLength;
  if (memcmp(p, kEndTag, have) != 0) return body_stop::refer;
  if (avail <= kEndTagLength) return body_stop::incomplete;
  const uint8_t after = p[kEndTagLength];
  if (after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r')
    return body_stop::closed;
  return body_stop::refer;  // </textual>: a mismatched end tag
}

}  // namespace

void text_body_scanner::begin() {
  line_breaks_ = 0;
  columns_ = 0;
  after_cr_ = false;
}

body_scan_result text_body_scanner::scan(const uint8_t *p, const uint8_t *end, body_sink sink,
                                         void *context) {
  const uint8_t *run = p;  // the first byte read but not yet handed on
  auto stop = [&](body_stop why, const uint8_t *at) {
    if (at > run) sink(context, reinterpret_cast<const char *>(run), static_cast<size_t>(at - run));
    return body_scan_result{why, at};
  };
  while (p < end) {
    const uint8_t *const plain_from = p;
    p = skip_plain(p, end);
    if (p != plain_from) {
      columns_ += static_cast<uint64_t>(p - plain_from);
      after_cr_ = false;
      if (p == end) break;
    }
    const size_t avail = static_cast<size_t>(end - p);
    switch (kClass.of[*p]) {
      case kPlain:
        ++p;
        ++columns_;
        after_cr_ = false;
        break;
      case kLineFeed:
        if (!after_cr_) ++line_breaks_;  // CR LF is one line break
        ++p;
        columns_ = 0;
        after_cr_ = false;
        break;
      case kReturn:
        ++p;
        ++line_breaks_;
        columns_ = 0;
        after_cr_ = true;
        break;
      case kLess: return stop(at_less(p, avail), p);
      case kAmpersand: {
        const reference r = entity_reference(p, avail);
        if (r.kind == reference::unfinished) return stop(body_stop::incomplete, p);
        if (r.kind == reference::refer) return stop(body_stop::refer, p);
        if (p > run)
          sink(context, reinterpret_cast<const char *>(run), static_cast<size_t>(p - run));
        sink(context, r.utf8, r.utf8_length);
        p += r.length;
        run = p;
        columns_ += r.length;
        after_cr_ = false;
        break;
      }
      case kBracket: {
        // "]]>" may not stand in content; "]]" at the end waits for the next byte.
        const size_t have = avail < 3 ? avail : 3;
        if (memcmp(p, "]]>", have) == 0)
          return stop(have == 3 ? body_stop::refer : body_stop::incomplete, p);
        ++p;
        ++columns_;
        after_cr_ = false;
        break;
      }
      case kLead2:
      case kLead3:
      case kLead4: {
        const int n = utf8_length(p, avail);
        if (n == kUnfinished) return stop(body_stop::incomplete, p);
        if (n == kInvalid) return stop(body_stop::refer, p);
        p += n;
        ++columns_;
        after_cr_ = false;
        break;
      }
      default: return stop(body_stop::refer, p);
    }
  }
  return stop(body_stop::exhausted, end);
}
