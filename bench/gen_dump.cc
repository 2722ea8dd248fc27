// gen_dump: deterministic generator of synthetic MediaWiki database dumps in
// the format written by `mysqldump` (MySQL 8.0, extended INSERTs).
//
// Usage:
//   gen_dump (--size BYTES | --revisions N) [--schema current|legacy]
//            [--mix text|meta] [--seed S] [--out FILE] [--stats FILE]
//            [--escape-tabs] [--evolve] [--pages N] [--format sql|xml]
//
//   --size BYTES     keep adding revisions until the dump is about BYTES long
//                    (suffixes K, M, G = 1024-based; fractions like 1.5G ok)
//   --revisions N    write exactly N revisions (N may be 0)
//   --schema         current: MediaWiki 1.39-style tables (actor, comment,
//                    content, slots, revision with rev_actor/rev_comment_id);
//                    legacy: MediaWiki 1.27-style tables (revision with
//                    rev_text_id, rev_comment, rev_user, rev_user_text).
//                    Default: current.
//   --mix            text: article-like wiki text of 2-20 KB per revision,
//                    texts dominate the bytes; meta: many pages, revisions and
//                    categorylinks rows with texts of tens of bytes.
//                    Default: text.
//   --seed S         64-bit seed (default 1).
//   --out FILE       write there instead of stdout.
//   --stats FILE     also write a small JSON file with the row counts of the
//                    generated tables (page, revision, text, slots, ...).
//   --escape-tabs    write TAB as \t inside strings.  Real mysqldump leaves
//                    TAB bytes raw (it only escapes \0 \n \r \\ \' \" \Z);
//                    this switch exercises the other accepted spelling.
//   --evolve         (text mix only) each revision of a page is the page's
//                    previous text with a few small edits, as on a real
//                    wiki: one to three words or sentences inserted,
//                    replaced or deleted, now and then a new paragraph, a
//                    few per cent of a text of a few KB; and every revision
//                    is later than the one before (no two share a second).
//                    Without it a page's revisions are rebuilt from blocks
//                    that change every 4..32 revisions, and 6% of revisions
//                    share the previous one's timestamp.
//   --pages N        at most N pages: once there are N, revisions go to
//                    existing pages only (default: no limit).
//   --new-pages PM   how many revisions in a thousand start a new page
//                    (default: 250 for --mix text, 400 for --mix meta); with
//                    --pages, a wiki of many pages and few revisions each.
//   --format         sql: the database dump (default); xml: the same wiki as
//                    MediaWiki's XML export (format 0.11, dumpBackup.php
//                    --full), texts escaped as MediaWiki escapes them. XML
//                    cannot carry the NUL and 0x1A bytes of the rare
//                    revisions that hold them: they become U+FFFD there.
//                    With --size, the size aimed at is the SQL dump's.
//   --later-than N   a later dump of the wiki whose earlier dump holds its
//                    first N revisions (the same arguments with
//                    --revisions N): since then, besides the revisions
//                    after N, 4% of the pages of that dump were renamed (same
//                    id, "Moved_" before the title), 2% deleted (their page
//                    and revision rows are gone, texts stay as MediaWiki
//                    keeps them), and 2% of its revisions that are not their
//                    page's latest hidden by revision deletion (rev_deleted
//                    1, 2, 4, 3 or 6); the dump was
//                    completed three months after the earlier one.
//
// Identical arguments give byte-identical output: all randomness comes from a
// splitmix64 generator seeded from --seed, never from the C++ library.
// The wiki content depends on --seed and --mix only, not on --schema: the
// same seed/mix with either schema describes the same pages, revisions,
// users, comments and texts, and a smaller dump is a prefix (by revision id)
// of a larger one.
//
// Ids: pages 1..P, revisions 1..R; revision r uses content row r, text row r
// (content_address 'tt:r' / rev_text_id r) and slot (r, role 1).  rev_sha1 and
// content_sha1 are the real base-36 SHA-1 of the text, rev_len/page_len its
// byte length, comment_hash the signed CRC-32 of the comment text, as
// MediaWiki computes them.  Revision 5 holds a NUL byte and revision 6 a 0x1A
// byte (plus rare random ones), page 2 uses CRLF line ends.
// With --evolve the generator keeps every page's current text in memory
// (a few KB a page).
//
// Build: g++ -O2 -std=c++20 -o gen_dump bench/gen_dump.cc -lcrypto -lz -lyyjson

#include <openssl/evp.h>
#include <yyjson.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using u8 = uint8_t;
using u32 = uint32_t;
using u64 = uint64_t;

// ---------------------------------------------------------------- PRNG ----

inline u64 mix64(u64 z) {
  // The splitmix64 output step: two xor-shift-multiply rounds and a final xor-shift, so that
  // inputs differing in a single bit, such as consecutive counters, give unrelated 64-bit values.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Folds up to four numbers into one seed, mixing after each. Seeding an Rng with H(gseed_, id,
// salt) makes a page's or revision's random choices a function of its id alone, so page_attr,
// base_text or row_user can be called again later, in any order, and still agree with what plan
// saw.
inline u64 H(u64 a, u64 b = 0, u64 c = 0, u64 d = 0) {
  u64 x = mix64(a + 0x9E3779B97F4A7C15ULL);
  x = mix64(x ^ (b + 0x632BE59BD9B4E019ULL));
  x = mix64(x ^ (c * 0xD6E8FEB86659FD93ULL + 0x1));
  x = mix64(x ^ (d * 0xA0761D6478BD642FULL + 0x2));
  return x;
}

// splitmix64 generator: next() steps the state by a fixed increment and mixes it, so the whole
// sequence depends only on the seed.
struct Rng {
  u64 s;
  explicit Rng(u64 seed) : s(seed) {}
  u64 next() {
    s += 0x9E3779B97F4A7C15ULL;
    return mix64(s);
  }
  // Uniform in [0, n), n > 0.
  u32 below(u32 n) { return static_cast<u32>(((next() >> 32) * static_cast<u64>(n)) >> 32); }
  // True with probability per_mille/1000: pm(50) is true when below(1000) returns 0 to 49.
  bool pm(u32 per_mille) { return below(1000) < per_mille; }
};

// Salts separating the independent random streams.
enum : u64 {
  // Each random stream passes its own salt to H, so for one id the page, text, comment, rare-byte
  // and other choices never share a seed.
  kSaltRev = 11,
  kSaltPage = 12,
  kSaltText = 13,
  kSaltBlock = 14,
  kSaltComment = 15,
  kSaltUser = 16,
  kSaltRare = 18,
  kSaltSearch = 19,
  kSaltEdit = 20,
  kSaltLater = 21,
  kSaltHidden = 22,
};

// ------------------------------------------------------------- SHA-1 ------

// One digest context for the whole run, reset for every text.
struct Sha1 {
  // Allocated once for the run; a null context is caught in operator() rather than here.
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  ~Sha1() { EVP_MD_CTX_free(ctx); }
  // Restarts the digest on every call, so nothing from the previous text carries over; any failure
  // ends the program with status 1, since a wrong digest would go straight into rev_sha1 and
  // content_sha1.
  void operator()(const void *data, size_t n, u8 out[20]) {
    unsigned len = 0;
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx, data, n) != 1 || EVP_DigestFinal_ex(ctx, out, &len) != 1 ||
        len != 20) {
      std::fprintf(stderr, "gen_dump: the crypto library cannot compute SHA-1\n");
      std::exit(1);
    }
  }
};

void sha1(const void *data, size_t n, u8 out[20]) {
  // Created on first use and freed when the program exits.
  static Sha1 digest;
  digest(data, n, out);
}

// SHA-1 as MediaWiki stores it: base 36, zero-padded to 31 digits.
void base36_31(const u8 d[20], char out[31]) {
  // Packs the 20 bytes into five big-endian 32-bit words, one 160-bit number with w[0] most
  // significant.
  u32 w[5];
  for (int i = 0; i < 5; ++i)
    w[i] = (u32(d[4 * i]) << 24) | (u32(d[4 * i + 1]) << 16) | (u32(d[4 * i + 2]) << 8) |
           u32(d[4 * i + 3]);
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Long division by 36, 31 times, writing each remainder from the last digit backwards; 36^31
  // exceeds 2^160, so every digest fits and small values get leading zeros.
  for (int i = 30; i >= 0; --i) {
    u64 rem = 0;
    for (int j = 0; j < 5; ++j) {
      // The carried remainder is below 36, so cur stays under 36 times 2^32 and fits in 64 bits.
      u64 cur = (rem << 32) | w[j];
      w[j] = static_cast<u32>(cur / 36);
      rem = cur % 36;
    }
    out[i] = digits[rem];
  }
}

// ------------------------------------------------------------- CRC-32 -----

u32 crc32_of(std::string_view text) {
  // crc32(0, Z_NULL, 0) returns zlib's starting value for a new checksum.
  uLong c = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB at once; comments are far shorter.
  c = crc32(c, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<u32>(c);
}

// ----------------------------------------------------- string helpers -----

// mysqldump escapes exactly these bytes inside quoted values.
char esc_map[256];
void esc_init(bool tabs) {
  // A zero entry means the byte is copied as is; any other entry is the letter written after a
  // backslash, so byte 0 becomes \0 and 0x1A becomes \Z.
  std::memset(esc_map, 0, sizeof esc_map);
  esc_map[0] = '0';
  esc_map[static_cast<u8>('\n')] = 'n';
  esc_map[static_cast<u8>('\r')] = 'r';
  esc_map[static_cast<u8>('\\')] = '\\';
  esc_map[static_cast<u8>('\'')] = '\'';
  esc_map[static_cast<u8>('"')] = '"';
  esc_map[0x1A] = 'Z';
  // TAB is escaped only with --escape-tabs; otherwise it stays a raw byte, as mysqldump writes it.
  if (tabs) esc_map[static_cast<u8>('\t')] = 't';
}

// Appends each run of bytes that needs no escape in one call, then the two-byte escape for the
// byte that stopped the run: it's becomes it\'s.
void put_esc(std::string &s, const char *p, size_t n) {
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && !esc_map[static_cast<u8>(p[j])]) ++j;
    s.append(p + i, j - i);
    if (j < n) {
      char e[2] = {'\\', esc_map[static_cast<u8>(p[j])]};
      s.append(e, 2);
      ++j;
    }
    i = j;
  }
}

// Must count exactly the bytes put_esc writes, because plan prices a text row with it without
// building the row.
size_t esc_len(const char *p, size_t n) {
  size_t extra = 0;
  for (size_t i = 0; i < n; ++i) extra += esc_map[static_cast<u8>(p[i])] != 0;
  return n + extra;
}

inline void put_u64(std::string &s, u64 v) {
  char b[24];
  // 24 bytes hold the 20 digits of the largest u64 and the sign plus 19 digits of the smallest
  // int64.
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr - b);
}
inline void put_i64(std::string &s, int64_t v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr - b);
}
inline void put_str(std::string &s, std::string_view v) {
  s += '\'';
  put_esc(s, v.data(), v.size());
  s += '\'';
}
// Number of decimal digits, 1 for 0: 12345 gives 5.
inline int digits10(u64 v) {
  int d = 1;
  while (v >= 10) {
    v /= 10;
    ++d;
  }
  return d;
}

// Epoch seconds -> civil date (UTC).
struct Civil {
  int y, mo, d, h, mi, s;
};
// Epoch seconds to a UTC civil date by whole-day arithmetic, with no time-zone lookup; t is
// unsigned, so only dates from 1970 on arise.
Civil civil(u64 t) {
  int64_t days = static_cast<int64_t>(t / 86400);
  u32 sec = static_cast<u32>(t % 86400);
  // Counts days from a March 1 of year 0 instead, so the leap day falls at the end of each shifted
  // year and never in the middle.
  days += 719468;
  // 146097 days make one 400-year Gregorian cycle; doe is the day within it.
  int64_t era = days / 146097;
  u32 doe = static_cast<u32>(days - era * 146097);
  // Year within the cycle, 0 to 399, after taking out the leap days of the 4-, 100- and 400-year
  // rules.
  u32 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = static_cast<int64_t>(yoe) + era * 400;
  u32 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March = 0: (5 * doy + 2) / 153 maps days 0-30 to 0, 31-60 to 1 and 61
  // onwards to 2, following the 31/30-day pattern.
  u32 mp = (5 * doy + 2) / 153;
  u32 d = doy - (153 * mp + 2) / 5 + 1;
  // Back to 1-12; January and February were months 10 and 11 of the previous shifted year, hence
  // the year increment.
  u32 m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  return {static_cast<int>(y),
          static_cast<int>(m),
          static_cast<int>(d),
          static_cast<int>(sec / 3600),
          static_cast<int>(sec / 60 % 60),
          static_cast<int>(sec % 60)};
}
// Two digits; v must be 0 to 99, so put4 covers years 0 to 9999.
inline void put2(std::string &s, int v) {
  s += char('0' + v / 10);
  s += char('0' + v % 10);
}
inline void put4(std::string &s, int v) {
  put2(s, v / 100);
  put2(s, v % 100);
}
// 'YYYYMMDDHHMMSS' with quotes.
void put_ts14(std::string &s, u64 t) {
  Civil c = civil(t);
  s += '\'';
  put4(s, c.y);
  put2(s, c.mo);
  put2(s, c.d);
  put2(s, c.h);
  put2(s, c.mi);
  put2(s, c.s);
  s += '\'';
}
// "YYYY-MM-DDTHH:MM:SSZ", as an XML export writes a timestamp.
void put_ts_iso(std::string &s, u64 t) {
  Civil c = civil(t);
  put4(s, c.y);
  s += '-';
  put2(s, c.mo);
  s += '-';
  put2(s, c.d);
  s += 'T';
  put2(s, c.h);
  s += ':';
  put2(s, c.mi);
  s += ':';
  put2(s, c.s);
  s += 'Z';
}

// Character data as MediaWiki's XmlDumpWriter escapes it (htmlspecialchars):
// & < > " escaped, carriage returns left raw. NUL and 0x1A, which XML 1.0
// cannot carry, become U+FFFD.
void put_xml(std::string &s, std::string_view v) {
  // Copies each unchanged run since from in one append and replaces only the six bytes in the
  // switch: a<b becomes a&lt;b. Single quotes and carriage returns pass through.
  size_t from = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const char *rep = nullptr;
    switch (v[i]) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '"': rep = "&quot;"; break;
      case '\0':
      case '\x1A': rep = "\xEF\xBF\xBD"; break;
      default: continue;
    }
    s.append(v.data() + from, i - from);
    s += rep;
    from = i + 1;
  }
  s.append(v.data() + from, v.size() - from);
}

// 'YYYY-MM-DD HH:MM:SS' with quotes.
void put_ts_sql(std::string &s, u64 t) {
  Civil c = civil(t);
  s += '\'';
  put4(s, c.y);
  s += '-';
  put2(s, c.mo);
  s += '-';
  put2(s, c.d);
  s += ' ';
  put2(s, c.h);
  s += ':';
  put2(s, c.mi);
  s += ':';
  put2(s, c.s);
  s += '\'';
}

// ------------------------------------------------------------- output -----

class Out {
 public:
  // Reserves 4 MiB beyond the flush threshold so the put that crosses it seldom reallocates. With
  // discard nothing is written but bytes are still counted, which main uses to measure the dump's
  // fixed part.
  Out(FILE *f, bool discard) : f_(f), discard_(discard) { buf_.reserve(kFlush + (4u << 20)); }
  void put(std::string_view s) {
    buf_.append(s.data(), s.size());
    if (buf_.size() >= kFlush) flush();
  }
  void flush() {
    // A short fwrite exits with status 1; written_ advances in both modes, so bytes() is the same
    // whether or not the output is discarded.
    if (!discard_ && !buf_.empty()) {
      if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
        std::fprintf(stderr, "gen_dump: write failed: %s\n", std::strerror(errno));
        std::exit(1);
      }
    }
    written_ += buf_.size();
    buf_.clear();
  }
  // Bytes put so far, flushed or still in the buffer.
  u64 bytes() const { return written_ + buf_.size(); }

 private:
  static constexpr size_t kFlush = 8u << 20;
  FILE *f_;
  bool discard_;
  std::string buf_;
  u64 written_ = 0;
};

// Extended INSERT statements split exactly the way mysqldump splits them
// with its default net_buffer_length.
class Inserts {
 public:
  Inserts(Out &out, std::string_view table) : out_(out) {
    pat_ = "INSERT INTO `";
    pat_ += table;
    pat_ += "` VALUES ";
  }
  // `row` is the complete tuple including the parentheses.
  void row(const std::string &row) {
    // A row costs its length plus 2. It joins the current statement with a comma while the running
    // total stays under kNetBuffer; otherwise a new INSERT starts, charged the prefix length plus
    // 4. total_ starts at kNetBuffer, so the first row always opens a statement. With total_ at
    // 1000, a 98-byte row brings it to 1100 and is appended.
    u64 len = 2 + row.size();
    if (total_ + len < kNetBuffer) {
      total_ += len;
      out_.put(",");
      out_.put(row);
    } else {
      // Ends the previous statement before a new one; a table that gets no rows writes no INSERT
      // at all.
      if (started_) out_.put(";\n");
      started_ = true;
      out_.put(pat_);
      out_.put(row);
      total_ = len + pat_.size() + 4;
    }
  }
  void finish() {
    if (started_) out_.put(";\n");
  }

 private:
  static constexpr u64 kNetBuffer = 1024 * 1024 - 1025;
  Out &out_;
  std::string pat_;
  u64 total_ = kNetBuffer;
  bool started_ = false;
};

// ---------------------------------------------------------- vocabulary ----

constexpr std::string_view kWords[] = {
    "the",        "of",       "and",      "in",         "to",      "a",         "is",
    "was",        "for",      "on",       "as",         "with",    "by",        "that",
    "it",         "from",     "at",       "an",         "which",   "his",       "her",
    "were",       "are",      "be",       "this",       "has",     "had",       "also",
    "first",      "one",      "two",      "their",      "its",     "after",     "new",
    "who",        "other",    "they",     "been",       "more",    "city",      "river",
    "state",      "school",   "year",     "years",      "war",     "world",     "music",
    "album",      "film",     "team",     "game",       "church",  "village",   "station",
    "county",     "party",    "history",  "family",     "during",  "between",   "born",
    "known",      "released", "national", "university", "century", "called",    "people",
    "species",    "became",   "district", "including",  "under",   "football",  "population",
    "north",      "south",    "east",     "west",       "series",  "built",     "used",
    "later",      "town",     "early",    "region",     "since",   "band",      "group",
    "season",     "work",     "well",     "song",       "part",    "area",      "time",
    "government", "based",    "league",   "named",      "local",   "public",    "several",
    "system",     "large",    "small",    "number",     "many",    "most",      "over",
    "until",      "while",    "where",    "both",       "each",    "such",      "three",
    "four",       "record",   "career",   "published",  "about",   "into",      "only",
    "held",       "high",     "main",     "house",      "line",    "road",      "park",
    "island",     "valley",   "bridge",   "tower",      "castle",  "museum",    "library",
    "garden",     "lake",     "mountain", "forest",     "coast",   "harbour",   "old",
    "near",       "around",   "against",  "member",     "members", "original",  "former",
    "second",     "third",    "second",   "modern",     "ancient", "northern",  "southern",
    "major",      "minor",    "general",  "common",     "period",  "according", "following",
    "because",    "however",  "although", "without",    "within",  "along",     "across",
    "through",    "toward",   "among",    "named",
};
// Non-ASCII words of two- to four-byte UTF-8 sequences, so texts, comments and titles carry
// multi-byte characters.
constexpr std::string_view kIntl[] = {
    "café",     "naïve",     "Zürich",
    "über",     "façade",    "résumé",
    "Ångström", "São Paulo", "Kraków",
    "Málaga",   "Gödel",     "Dvořák",
    "Øresund",  "Straße",    "crème brûlée",
    "déjà vu",  "piñata",    "jalapeño",
    "日本語",   "東京",      "北京",
    "Москва",   "Ελλάδα",    "العربية",
    "हिन्दी",    "한국어",    "😀",
    "🎉",        "🚀",         "—",
    "–",        "€",         "±",
    "→",        "20 °C",     "½",
    "…",        "“quoted”",  "«guillemets»",
    "naïveté",
};
// Quotes, backslashes and markup-like strings, which the SQL and XML escaping must both get right.
constexpr std::string_view kPunct[] = {
    "it's",        "don't", "O'Brien", "\"so-called\"", "rock'n'roll", "C:\\Windows",
    "back\\slash", "50%",   "&amp;",   "<br />",        "a/b",         "\"quoted\"",
    "'single'",    "x\\y",  "isn't",   "\\n",           "won't",
};
constexpr std::string_view kTemplates[] = {
    "Citation needed",     "Main",           "See also", "Clarify", "Nowrap", "Convert|5|km|mi",
    "Lang|fr|café",        "Coord|48|N|2|E", "Reflist",  "Stub",    "Cn",     "As of|2010",
    "Sfn|Smith|2001|p=12", "Dead link",
};
// Exactly 64 entries: title_from_id picks a token with each 6-bit field of a number, and other
// callers index with % 64 or below(64).
constexpr std::string_view kTitleTok[64] = {
    "Alder",    "Birch",   "Cedar",   "Zürich",  "Ember",      "Falcon",     "Granite", "Harbor",
    "Iris",     "Juniper", "Kestrel", "Lantern", "Meadow",     "Nimbus",     "O'Brien", "Pioneer",
    "Quartz",   "Raven",   "Sierra",  "Thistle", "Umber",      "Vale",       "Willow",  "Xenon",
    "Yarrow",   "Zephyr",  "Éclair",  "Öland",   "Ångström",   "Málaga",     "Kraków",  "São",
    "東京",     "北京",    "Москва",  "Αθήνα",   "Children's", "\"Quoted\"", "Atlas",   "Beacon",
    "Citadel",  "Delta",   "Echo",    "Fjord",   "Glacier",    "Horizon",    "Island",  "Jasper",
    "Keystone", "Lagoon",  "Monarch", "Nova",    "Orchid",     "Prairie",    "Quill",   "Ridge",
    "Summit",   "Tundra",  "Union",   "Vortex",  "Wharf",      "Yukon",      "Zenith",  "Meridian",
};
// 64 entries, picked by (c / 64) % 64 in cat_name_build.
constexpr std::string_view kCatWord[64] = {
    "stubs",     "people",   "places",   "history",   "science",  "music",        "films",
    "sports",    "rivers",   "castles",  "bridges",   "writers",  "painters",     "births",
    "deaths",    "villages", "towns",    "lakes",     "islands",  "mountains",    "museums",
    "libraries", "stations", "albums",   "songs",     "bands",    "novels",       "poems",
    "plays",     "games",    "software", "companies", "schools",  "universities", "churches",
    "buildings", "parks",    "gardens",  "forests",   "birds",    "mammals",      "fish",
    "insects",   "plants",   "minerals", "languages", "dialects", "festivals",    "holidays",
    "dishes",    "drinks",   "ships",    "aircraft",  "trains",   "roads",        "canals",
    "écrivains", "peintres", "städte",   "日本",      "musique",  "ciencia",      "artistes",
    "rétro",
};
// 64 entries, picked by i % 64 and (i / 64) % 64 in user_name.
constexpr std::string_view kUserName[64] = {
    "Alice",    "Bob",    "Carol",   "Dave",    "Eve",      "Frank",    "Grace",  "Heidi",
    "Ivan",     "Judy",   "Mallory", "Niaj",    "Olivia",   "Peggy",    "Rupert", "Sybil",
    "Trent",    "Uma",    "Victor",  "Walter",  "Xavier",   "Yvonne",   "Zoë",    "José",
    "Łukasz",   "Søren",  "Ærin",    "Chloé",   "Renée",    "Jürgen",   "Björk",  "Ñandú",
    "O'Connor", "D'Arcy", "李雷",    "山田",    "Владимир", "Δημήτρης", "Amélie", "François",
    "Bjørn",    "Åsa",    "Ioana",   "Mihai",   "Kenji",    "Aiko",     "Priya",  "Ravi",
    "Fatima",   "Omar",   "Leila",   "Nikolai", "Sven",     "Ingrid",   "Hans",   "Greta",
    "Pablo",    "Lucía",  "Mateo",   "Camila",  "Diego",    "Elena",    "Marco",  "Giulia",
};
constexpr std::string_view kSections[] = {
    "History",  "Geography",       "Etymology",      "Early life",   "Career",
    "Legacy",   "Reception",       "Overview",       "Description",  "Background",
    "See also", "Further reading", "External links", "Notes",        "Économie",
    "Culture",  "Demographics",    "Transport",      "Architecture", "Awards and honours",
};

// Element count of a string_view array, as a bound for below().
template <size_t N>
constexpr size_t count_of(const std::string_view (&)[N]) {
  return N;
}

// ------------------------------------------------------------- config -----

struct Config {
  // Target dump size in bytes, read only when by_size is set.
  u64 size = 0;
  u64 revisions = 0;
  bool by_size = false;
  bool legacy = false;
  bool meta = false;
  u64 seed = 1;
  bool esc_tabs = false;
  bool evolve = false;
  bool xml = false;  // --format xml: the same wiki as dumpBackup.php --full writes it
  // --pages limit; the default is the largest u32, which P() cannot reach before plan's revision
  // loop stops.
  u32 max_pages = 0xFFFFFFFFu;
  u32 new_page_pm = 0;  // 0: the mix's own rate
  u64 later_than = 0;   // --later-than: 0 for none
  std::string out;
  std::string stats;
};

// ---------------------------------------------------------------- plan -----

struct Rev {
  // parent is the page's previous revision, 0 on its first; len is the stored text's byte length
  // after CRLF line ends and control bytes are added.
  u32 page, actor, comment, parent;
  u32 len;
  u32 minor;
  u64 ts;
  char sha1[31];  // base 36, as stored in rev_sha1 / content_sha1
};
struct PageState {
  // nrev also gives the next revision's k; pages_[0] is unused.
  u32 first_rev, latest_rev, nrev;
};
struct Actor {
  // user indexes users_; for anonymous actors ip numbers the address ip_name prints.
  u32 user;
  u32 ip;
};  // user == 0: anonymous actor number `ip`
struct User {
  // actor is the id of this user's actor row; reg and touched are epoch seconds; edits counts the
  // revisions credited to the user.
  u32 actor;
  u64 reg;
  u64 touched;
  u32 edits;
};
struct CatCount {
  // Counted in plan as pages join a category; a category whose pages count is 0 gets no row.
  u32 pages, subcats, files;
};

constexpr u64 kBaseTime = 1104537600;  // 2005-01-01 00:00:00 UTC
// page_attr picks at most 2 + 6 categories in the meta mix and 1 + 3 in the text mix, so 8 slots
// suffice.
constexpr u32 kMaxCats = 8;

// Recomputed from the page id by page_attr whenever it is needed, never stored per page.
struct PageAttr {
  u32 id = 0;
  int ns = 0;
  std::string title;  // db form, underscores
  bool redirect = false;
  u32 target = 0;
  u32 base_size = 0;
  bool crlf = false;
  // Up to 12 decimal digits, written as page_random 0.<digits>.
  u64 random12 = 0;
  u32 ncat = 0;
  u32 cats[kMaxCats] = {};
  bool sort_prefix = false;
};

// Empty for the main namespace and any number not listed; callers add the prefix and colon only
// when ns is not 0.
const char *ns_name(int ns) {
  switch (ns) {
    case 1: return "Talk";
    case 2: return "User";
    case 4: return "Project";
    case 6: return "File";
    case 10: return "Template";
    case 14: return "Category";
    default: return "";
  }
}

class Gen {
 public:
  explicit Gen(const Config &config) : cfg_(config) {
    // The mix is folded into the seed, so text and meta dumps with one --seed describe different
    // wikis.
    gseed_ = mix64(config.seed ^ 0x7E55E1D0C0FFEEULL) ^ (config.meta ? 0xA5A5A5A5ULL : 0);
    ncats_ = config.meta ? 3000 : 300;
    row_.reserve(64 << 10);
    text_.reserve(64 << 10);
    tmp_.reserve(64 << 10);
    cat_names_.resize(ncats_);
    for (u32 c = 0; c < ncats_; ++c) cat_name_build(cat_names_[c], c);
    std::vector<u32> order(ncats_);
    for (u32 c = 0; c < ncats_; ++c) order[c] = c;
    // Category numbers ranked by the byte order of their names; page_attr sorts a page's
    // categories by this rank to match the categorylinks key order.
    std::sort(order.begin(), order.end(),
              [&](u32 x, u32 y) { return cat_names_[x] < cat_names_[y]; });
    cat_rank_.resize(ncats_);
    for (u32 i = 0; i < ncats_; ++i) cat_rank_[order[i]] = i;
  }

  void plan_initial();
  void plan(u64 fixed_bytes);
  void emit(Out &out);
  void emit_xml(Out &out);
  void write_stats(u64 bytes) const;

 private:
  // --- names ---
  static void title_from_id(std::string &s, u32 pid);
  static void cat_name_build(std::string &s, u32 c);
  const std::string &cat_name(u32 c) const { return cat_names_[c]; }
  static void user_name(std::string &s, u32 uid);
  static void ip_name(std::string &s, u32 ip);
  void actor_name(std::string &s, u32 aid) const;
  PageAttr page_attr(u32 pid) const;
  void comment_text(std::string &s, u32 cid) const;

  // --- text ---
  void word(std::string &t, Rng &r) const;
  void title_words(std::string &t, Rng &r, int n) const;
  void sentence(std::string &t, Rng &r, int minw, int maxw) const;
  void block(std::string &t, Rng &r, u32 j, const PageAttr &pa) const;
  void gen_text(std::string &t, const PageAttr &pa, u32 k, u32 rev);
  void base_text(std::string &t, const PageAttr &pa, u32 k) const;
  void finish_text(std::string &t, const PageAttr &pa, u32 rev);
  void edit_text(std::string &t, const PageAttr &pa, u32 k) const;
  void edit_word(std::string &t, Rng &r, size_t from, size_t end, int op) const;
  void edit_sentence(std::string &t, Rng &r, size_t from, size_t end, int op) const;
  void revision_text(std::string &t, const PageAttr &pa, u32 k, u32 rev);

  // --- rows (each writes one complete tuple into s) ---
  void row_actor(std::string &s, u32 aid) const;
  void row_user(std::string &s, u32 uid) const;
  void row_comment(std::string &s, u32 cid);
  void row_page(std::string &s, const PageAttr &pa) const;
  void row_revision(std::string &s, u32 r);
  void row_content(std::string &s, u32 r) const;
  void row_slots(std::string &s, u32 r) const;
  void row_cl(std::string &s, const PageAttr &pa, u32 i) const;
  void row_redirect(std::string &s, const PageAttr &pa) const;
  void row_category(std::string &s, u32 cat_id, u32 c) const;
  void row_search(std::string &s, const PageAttr &pa) const;
  void row_text(std::string &s, u32 id, const std::string &text) const;

  // --- emission ---
  void table(Out &out, std::string_view name, std::string_view ddl, u64 auto_inc,
             void (Gen::*rows)(Inserts &));
  void rows_none(Inserts &) {}
  void rows_actor(Inserts &w);
  void rows_category(Inserts &w);
  void rows_categorylinks(Inserts &w);
  void rows_comment(Inserts &w);
  void rows_content(Inserts &w);
  void rows_content_models(Inserts &w);
  void rows_interwiki(Inserts &w);
  void rows_logging(Inserts &w);
  void rows_objectcache(Inserts &w);
  void rows_page(Inserts &w);
  void rows_redirect(Inserts &w);
  void rows_revision(Inserts &w);
  void rows_searchindex(Inserts &w);
  void rows_site_stats(Inserts &w);
  void rows_slot_roles(Inserts &w);
  void rows_slots(Inserts &w);
  void rows_text(Inserts &w);
  void rows_updatelog(Inserts &w);
  void rows_user(Inserts &w);
  void rows_user_groups(Inserts &w);

  // --later-than: what happened on the wiki since its earlier dump.
  bool in_earlier(u32 pid) const {
    // A page was in the earlier dump when its first revision id is at most --later-than.
    return cfg_.later_than != 0 && pages_[pid].first_rev <= cfg_.later_than;
  }
  bool moved_later(u32 pid) const {
    // moved_later and deleted_later take the same hash modulo 1000: 0-39 means moved (4%) and
    // 40-59 deleted (2%), so no page is both; page 1 is never touched.
    return pid > 1 && in_earlier(pid) && H(gseed_, pid, kSaltLater) % 1000 < 40;
  }
  bool deleted_later(u32 pid) const {
    const u64 h = H(gseed_, pid, kSaltLater) % 1000;
    return pid > 1 && in_earlier(pid) && h >= 40 && h < 60;
  }
  u32 hidden_later(u32 r) const {
    // As on real wikis, an old revision (vandalism, say) gets hidden rather
    // than a page's current one.
    if (cfg_.later_than == 0 || r > cfg_.later_than || deleted_later(revs_[r].page) ||
        pages_[revs_[r].page].latest_rev == r)
      return 0;
    const u64 h = H(gseed_, r, kSaltHidden);
    static constexpr u32 kBits[] = {1, 2, 4, 3, 6};
    // 2 in 1000 eligible revisions are hidden; the hash's thousands and above choose one of the
    // five rev_deleted values.
    return h % 1000 < 20 ? kBits[(h / 1000) % 5] : 0;
  }
  std::string shown_title(const PageAttr &pa) const {
    // A moved page keeps its id and gains the prefix only where its title is shown.
    return moved_later(pa.id) ? "Moved_" + pa.title : pa.title;
  }

  // Both vectors hold a placeholder at index 0, so the counts are size minus 1 and ids run 1..R
  // and 1..P.
  u32 R() const { return static_cast<u32>(revs_.size() - 1); }
  u32 P() const { return static_cast<u32>(pages_.size() - 1); }
  u32 used_categories() const {
    // Scans all ncats_ counts on each call.
    u32 n = 0;
    for (const auto &c : cats_) n += c.pages > 0;
    return n;
  }

  // Held by reference: the Config passed in must outlive the Gen.
  const Config &cfg_;
  u64 gseed_;
  u32 ncats_;
  std::vector<Rev> revs_;
  std::vector<PageState> pages_;
  std::vector<Actor> actors_;
  std::vector<User> users_;
  std::vector<CatCount> cats_;
  u32 ncomments_ = 0;
  u32 nips_ = 0;
  u64 ncatlinks_ = 0;
  u32 nredirects_ = 0;
  u32 tables_declared_ = 0;
  std::vector<std::string> cat_names_;
  std::vector<u32> cat_rank_;           // position of each category name in byte order
  std::vector<std::string> page_text_;  // --evolve: each page's latest text, LF line ends
  // Scratch buffers reused across rows to avoid allocation; row_, text_ and tmp_ are overwritten
  // by many row and text functions, so their contents do not survive such calls.
  std::string row_, text_, tmp_, name_;
};

// ---------------------------------------------------------------- names ---

// Distinct page ids give distinct titles: the id picks a block (3, 4 or 5
// tokens) and a bijective scramble of the id inside the block.
void Gen::title_from_id(std::string &s, u32 pid) {
  // Page 1 is the fixed main page; ids from 2 on map to x = pid - 2.
  s.clear();
  if (pid == 1) {
    s = "Main_Page";
    return;
  }
  u64 x = pid - 2;
  int ntok = 3;
  u64 span = u64(1) << 18;
  // A block of ntok tokens holds 64^ntok ids: 2^18 for three, then 2^24, 2^30. pid 262146 gives x
  // = 262144, past the first block, so x becomes 0 with four tokens.
  while (x >= span) {
    x -= span;
    ++ntok;
    span = u64(1) << (6 * ntok);
  }
  u64 mask = span - 1;
  // Multiplying by an odd constant and adding, modulo a power of two, is a bijection, so distinct
  // x in one block give distinct token sequences while neighbouring ids look unrelated.
  u64 y = (x * 0x2545F4914F6CDD1DULL + 0x9E3779B97ULL) & mask;
  for (int i = 0; i < ntok; ++i) {
    if (i) s += '_';
    s += kTitleTok[(y >> (6 * i)) & 63];
  }
}

// Categories below 4096 are unique by their two tokens; from 4096 on a numeric suffix keeps names
// distinct. c = 65 takes token 1 of kTitleTok and word 1 of kCatWord.
void Gen::cat_name_build(std::string &s, u32 c) {
  s.clear();
  s += kTitleTok[c % 64];
  s += '_';
  s += kCatWord[(c / 64) % 64];
  if (c >= 4096) {
    s += '_';
    put_u64(s, c / 4096);
  }
}

// uid 1 and 2 are the install's fixed accounts; from uid 3 the name comes from kUserName, with a
// second name from uid 67 and a number from uid 4099, so every uid gets its own name. uid 67: i =
// 64 gives name 0, a space and name 1.
void Gen::user_name(std::string &s, u32 uid) {
  s.clear();
  if (uid == 1) {
    s = "Admin";
    return;
  }
  if (uid == 2) {
    s = "MediaWiki default";
    return;
  }
  u32 i = uid - 3;
  s += kUserName[i % 64];
  if (i >= 64) {
    s += ' ';
    s += kUserName[(i / 64) % 64];
  }
  if (i >= 4096) {
    s += ' ';
    put_u64(s, i / 4096);
  }
}

void Gen::ip_name(std::string &s, u32 ip) {
  s.clear();
  // Even numbers become IPv4-style names and odd ones IPv6-style, each from n = ip / 2 + 1, so ip
  // 0 and 1 both start their kind at n = 1.
  u32 n = ip / 2 + 1;
  char b[64];
  if (ip % 2 == 0)
    std::snprintf(b, sizeof b, "10.%u.%u.%u", (n >> 16) & 255, (n >> 8) & 255, n & 255);
  else
    std::snprintf(b, sizeof b, "2001:DB8:0:0:0:0:%X:%X", (n >> 16) & 0xFFFF, n & 0xFFFF);
  s = b;
}

void Gen::actor_name(std::string &s, u32 aid) const {
  const Actor &a = actors_[aid];
  if (a.user)
    user_name(s, a.user);
  else
    ip_name(s, a.ip);
}

// The draws below come in a fixed order from one Rng seeded by the page id; adding, removing or
// reordering a draw changes every page's attributes and so every dump.
PageAttr Gen::page_attr(u32 pid) const {
  PageAttr pa;
  pa.id = pid;
  Rng r(H(gseed_, pid, kSaltPage));
  u32 nsr = r.below(100);
  if (pid == 1) nsr = 0;
  // Namespaces by share of 100: 80 main, 5 talk, 4 user, 2 project, 2 file, 4 template, 3
  // category.
  pa.ns = nsr < 80   ? 0
          : nsr < 85 ? 1
          : nsr < 89 ? 2
          : nsr < 91 ? 4
          : nsr < 93 ? 6
          : nsr < 97 ? 10
                     : 14;
  title_from_id(pa.title, pid);
  if (pa.ns == 6) pa.title += (r.below(2) ? ".jpg" : ".png");
  u32 redir_pm = cfg_.meta ? 50 : 20;
  pa.redirect = pid > 1 && r.pm(redir_pm);
  // A redirect always points to a lower page id, so its target exists by the time the redirect is
  // written.
  pa.target = pa.redirect ? 1 + r.below(pid - 1) : 0;
  // Roughly log-uniform between 3.4 KB and 19 KB (integer interpolation in a
  // table of 3400 * e^(1.72 i / 16), so no floating point is involved).
  static constexpr u32 kSizes[17] = {3400, 3786, 4216,  4694,  5227,  5820,  6480,  7216, 8035,
                                     8947, 9962, 11093, 12351, 13753, 15314, 17052, 18987};
  // The top 4 bits of a 16-bit draw pick one of 16 table segments and the low 12 bits interpolate
  // within it. u = 0x1800: segment 1, fraction 2048, so 3786 + (430 * 2048 >> 12) = 4001.
  u32 u = r.below(1u << 16);
  u32 seg = u >> 12, frac = u & 4095;
  pa.base_size = kSizes[seg] +
                 static_cast<u32>((static_cast<u64>(kSizes[seg + 1] - kSizes[seg]) * frac) >> 12);
  // Page 2 always uses CRLF line ends, other pages one time in 40.
  pa.crlf = pid == 2 || r.below(40) == 0;
  pa.random12 = r.next() % 1000000000000ULL;
  pa.ncat = cfg_.meta ? 2 + r.below(7) : 1 + r.below(4);
  for (u32 i = 0; i < pa.ncat; ++i) {
    for (;;) {
      // The product of two uniform draws divided by ncats_ favours low category numbers, so a few
      // categories hold most pages; a repeated category is drawn again, which ends because a page
      // needs at most 8 of at least 300.
      u32 c = static_cast<u32>((static_cast<u64>(r.below(ncats_)) * r.below(ncats_)) / ncats_);
      bool dup = false;
      for (u32 j = 0; j < i; ++j) dup |= pa.cats[j] == c;
      if (!dup) {
        pa.cats[i] = c;
        break;
      }
    }
  }
  // Rows of categorylinks come in (cl_from, cl_to) order.
  std::sort(pa.cats, pa.cats + pa.ncat, [&](u32 x, u32 y) { return cat_rank_[x] < cat_rank_[y]; });
  // 8 in 100 pages give their categorylinks rows a sort-key prefix (see row_cl).
  pa.sort_prefix = r.below(100) < 8;
  return pa;
}

void Gen::comment_text(std::string &s, u32 cid) const {
  s.clear();
  // Comment ids 0 and 1 are the empty summary.
  if (cid <= 1) return;
  Rng r(H(gseed_, cid, kSaltComment));
  // Shares of 100: 30 section edits, 10 short codes, 10 reverts, 10 page creations, 8 citation
  // notes and 32 plain word runs.
  u32 kind = r.below(100);
  if (kind < 30) {
    s += "/* ";
    s += kSections[r.below(count_of(kSections))];
    s += " */ ";
    int n = 1 + r.below(6);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      word(s, r);
    }
  } else if (kind < 40) {
    static constexpr std::string_view k[] = {"typo",  "fix",  "ce",     "rvv",    "+cat", "sp",
                                             "links", "tidy", "update", "expand", "ref"};
    s += k[r.below(count_of(k))];
  } else if (kind < 50) {
    std::string ip, user;
    ip_name(ip, r.below(1000));
    user_name(user, 3 + r.below(200));
    s += "Reverted edits by [[Special:Contributions/";
    s += ip;
    s += "|";
    s += ip;
    s += "]] ([[User talk:";
    s += ip;
    s += "|talk]]) to last version by ";
    s += user;
  } else if (kind < 60) {
    s += "Created page with '";
    int n = 3 + r.below(8);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      word(s, r);
    }
    s += "'";
  } else if (kind < 68) {
    s += "added \"citation needed\" for ";
    word(s, r);
  } else {
    int n = 2 + r.below(10);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      word(s, r);
    }
  }
}

// ----------------------------------------------------------------- text ---

void Gen::word(std::string &t, Rng &r) const {
  // Out of 1000: 930 common words, 45 international ones and 25 with quotes or backslashes.
  u32 d = r.below(1000);
  if (d < 930)
    t += kWords[r.below(count_of(kWords))];
  else if (d < 975)
    t += kIntl[r.below(count_of(kIntl))];
  else
    t += kPunct[r.below(count_of(kPunct))];
}

void Gen::title_words(std::string &t, Rng &r, int n) const {
  for (int i = 0; i < n; ++i) {
    if (i) t += ' ';
    t += kTitleTok[r.below(64)];
  }
}

void Gen::sentence(std::string &t, Rng &r, int minw, int maxw) const {
  // Between minw and maxw words, both included.
  int n = minw + static_cast<int>(r.below(static_cast<u32>(maxw - minw + 1)));
  size_t start = t.size();
  for (int i = 0; i < n; ++i) {
    if (i) t += (r.below(100) < 6) ? ", " : " ";
    u32 d = r.below(1000);
    if (d < 30) {
      t += "'''";
      word(t, r);
      t += "'''";
    } else if (d < 60) {
      t += "''";
      word(t, r);
      t += "''";
    } else if (d < 105) {
      t += "[[";
      title_words(t, r, 1 + r.below(3));
      t += "]]";
    } else if (d < 125) {
      t += "[[";
      title_words(t, r, 2);
      t += '|';
      word(t, r);
      t += "]]";
    } else if (d < 133) {
      t += "{{";
      t += kTemplates[r.below(count_of(kTemplates))];
      t += "}}";
    } else if (d < 137) {
      t += "<ref>{{cite web|url=https://example.org/";
      put_u64(t, r.below(100000));
      t += "?a=1&b=2|title=";
      title_words(t, r, 2);
      t += "|access-date=2019-05-0";
      put_u64(t, 1 + r.below(9));
      t += "}}</ref>";
    } else {
      word(t, r);
    }
  }
  // Capitalises only an ASCII lowercase first byte; a sentence that starts with markup or a
  // multi-byte character keeps its case.
  if (t.size() > start && t[start] >= 'a' && t[start] <= 'z')
    t[start] = static_cast<char>(t[start] - 32);
  t += '.';
}

void Gen::block(std::string &t, Rng &r, u32 j, const PageAttr &pa) const {
  // Block 0 is always the lead, so every text-mix article starts with its title in bold.
  if (j == 0) {
    // Lead paragraph with the bold title.
    t += "'''";
    for (char c : pa.title) t += (c == '_') ? ' ' : c;
    t += "''' is a ";
    sentence(t, r, 6, 18);
    t += ' ';
    sentence(t, r, 6, 18);
    t += "\n\n";
    return;
  }
  // Out of 100: 12 headings, 50 paragraphs, 18 lists, 4 infoboxes, 4 tables, 4 code samples, 3
  // formulas, 2 images and 3 quotes.
  u32 kind = r.below(100);
  if (kind < 12) {
    bool sub = r.below(5) == 0;
    t += sub ? "=== " : "== ";
    if (r.below(2))
      t += kSections[r.below(count_of(kSections))];
    else
      title_words(t, r, 1 + r.below(3));
    t += sub ? " ===\n" : " ==\n";
  } else if (kind < 62) {
    int n = 2 + r.below(6);
    for (int i = 0; i < n; ++i) {
      if (i) t += ' ';
      sentence(t, r, 5, 22);
    }
    t += "\n\n";
  } else if (kind < 80) {
    const char *bullet = kind < 74 ? "* " : "# ";
    int n = 2 + r.below(5);
    for (int i = 0; i < n; ++i) {
      t += bullet;
      if (r.below(4) == 0) t += (kind < 74) ? "* " : "# ";  // nested item
      sentence(t, r, 3, 10);
      t += '\n';
    }
    t += '\n';
  } else if (kind < 84) {
    t += "{{Infobox ";
    t += kWords[r.below(count_of(kWords))];
    t += "\n| name = ";
    title_words(t, r, 2);
    t += "\n| image = ";
    t += kTitleTok[r.below(64)];
    t += ".jpg\n| established = ";
    put_u64(t, 1200 + r.below(800));
    t += "\n| motto = \"";
    sentence(t, r, 2, 5);
    t += "\"\n}}\n";
  } else if (kind < 88) {
    t += "{| class=\"wikitable sortable\"\n|-\n! Name !! Year !! Notes\n";
    int n = 2 + r.below(5);
    for (int i = 0; i < n; ++i) {
      t += "|-\n| ";
      title_words(t, r, 1 + r.below(2));
      t += " || ";
      put_u64(t, 1900 + r.below(120));
      t += " || ";
      sentence(t, r, 2, 6);
      t += '\n';
    }
    t += "|}\n\n";
  } else if (kind < 92) {
    t += "<syntaxhighlight lang=\"c\">\n#include <stdio.h>\nint main(void) {\n\tconst char *s = \"";
    word(t, r);
    t += "\\n\";\n\tif (s[0] == '\\\\') {\n\t\treturn ";
    put_u64(t, r.below(10));
    t += ";\n\t}\n\tprintf(\"%s\", s);\n\treturn 0;\n}\n</syntaxhighlight>\n\n";
  } else if (kind < 95) {
    t += "The formula <math>\\frac{";
    put_u64(t, 1 + r.below(9));
    t += "}{x^2} + \\sqrt{\\alpha_{";
    put_u64(t, r.below(9));
    t += "}}</math> gives ";
    sentence(t, r, 4, 10);
    t += "\n\n";
  } else if (kind < 97) {
    t += "[[File:";
    t += kTitleTok[r.below(64)];
    t += "_view.jpg|thumb|right|";
    sentence(t, r, 3, 8);
    t += "]]\n";
  } else {
    t += "<blockquote>“";
    sentence(t, r, 5, 15);
    t += "” — ";
    t += kUserName[r.below(64)];
    t += "</blockquote>\n\n";
  }
}

// Revision k of a page rebuilt from the page's blocks, with no memory of the
// revisions before it.
void Gen::gen_text(std::string &t, const PageAttr &pa, u32 k, u32 rev) {
  base_text(t, pa, k);
  finish_text(t, pa, rev);
}

void Gen::base_text(std::string &t, const PageAttr &pa, u32 k) const {
  t.clear();
  // One Rng per page and revision index k, so the same k always gives the same base text.
  Rng r(H(gseed_, pa.id, k, kSaltText));
  if (pa.redirect) {
    // The target's title is recomputed from its id without the later rename, so the text keeps the
    // title from before any --later-than move.
    PageAttr tg = page_attr(pa.target);
    t += "#REDIRECT [[";
    if (tg.ns) {
      t += ns_name(tg.ns);
      t += ':';
    }
    for (char c : tg.title) t += (c == '_') ? ' ' : c;
    t += "]]";
    if (!cfg_.meta && r.below(2)) t += "\n\n{{R from move}}";
  } else if (cfg_.meta) {
    // Meta texts grow word by word until they reach 20 to 89 bytes.
    u32 target = 20 + r.below(70);
    while (t.size() < target) {
      if (!t.empty()) t += ' ';
      u32 d = r.below(100);
      if (d < 8) {
        t += "[[";
        title_words(t, r, 1 + r.below(2));
        t += "]]";
      } else if (d < 12) {
        t += "''";
        word(t, r);
        t += "''";
      } else
        word(t, r);
    }
    // t cannot be empty here, since the loop ran until at least 20 bytes.
    if (t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 32);
    t += '.';
    if (r.below(5) == 0) t += "\n{{Stub}}";
  } else {
    // Later revisions grow towards the page's size; each block keeps its
    // content for 4..32 revisions so consecutive revisions share most text.
    u32 grow = std::min<u32>(8, k + 1);
    // grow runs 1..8 as k goes 0..7, so the aim is 65% to 100% of base_size, then scaled by 95% to
    // 105%: base 10000 at k = 0 aims at 6500 times that factor.
    u64 tgt = static_cast<u64>(pa.base_size) * (60 + 5 * grow) / 100;
    tgt = tgt * (95 + r.below(11)) / 100;
    u64 pseed = H(gseed_, pa.id, kSaltBlock);
    for (u32 j = 0; t.size() < tgt; ++j) {
      // Each block j has its own period 2^sh (4 to 32 revisions) and offset; its epoch, and so its
      // text, changes only when k + off crosses a multiple of the period. sh = 3, off = 5: k 0-2
      // share epoch 0, k 3-10 epoch 1.
      u64 bh = H(pseed, j);
      u32 sh = 2 + static_cast<u32>(bh % 4);
      u32 off = static_cast<u32>((bh >> 8) & ((1u << sh) - 1));
      u32 epoch = (k + off) >> sh;
      Rng br(H(pseed, j, epoch, 1));
      block(t, br, j, pa);
    }
    // Every text-mix article ends with this heading, which edit_text uses as the end of the
    // editable body.
    t += "== References ==\n<references />\n\n";
    for (u32 i = 0; i < pa.ncat; ++i) {
      t += "[[Category:";
      for (char c : cat_name(pa.cats[i])) t += (c == '_') ? ' ' : c;
      t += "]]\n";
    }
  }
}

// The page's line ends and the revision's rare control bytes, on the text as
// the dump stores it (--evolve keeps them out of the page's running text).
void Gen::finish_text(std::string &t, const PageAttr &pa, u32 rev) {
  // A carriage return goes before every line feed; the copy is built in tmp_ and swapped in.
  if (pa.crlf) {
    tmp_.clear();
    for (char c : t) {
      if (c == '\n') tmp_ += '\r';
      tmp_ += c;
    }
    t.swap(tmp_);
  }
  // Rare control bytes that mysqldump writes as \0 and \Z.
  u64 rh = H(gseed_, rev, kSaltRare);
  // Revisions 5 and 6 always get their byte, others about one in 1500, each from a different slice
  // of the same hash.
  bool nul = rev == 5 || rh % 1500 == 0;
  bool ctz = rev == 6 || (rh >> 20) % 1500 == 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (!(pass == 0 ? nul : ctz) || t.empty()) continue;
    // Pass 0 inserts NUL and pass 1 0x1A; the hashed position moves forward to the next space, so
    // the byte lands before a space or at the end, never inside a multi-byte character.
    size_t pos = static_cast<size_t>((rh >> (pass ? 40 : 8)) % t.size());
    while (pos < t.size() && t[pos] != ' ') ++pos;
    t.insert(pos, 1, pass == 0 ? '\0' : '\x1A');
  }
}

// What one edit does to the word or sentence it lands on.
enum EditOp { kInsert, kReplace, kDelete };

// Words are inserted before, replaced or deleted only where the word is
// plain, so that an edit seldom lands inside a link, a template or a tag.
bool plain_word(std::string_view w) {
  // Rejects empty words, words over 40 bytes and any holding a wiki markup character.
  if (w.empty() || w.size() > 40) return false;
  return w.find_first_of("[]{}|<>'=*#!:") == std::string_view::npos;
}

// At the word after the first space at or after `from`, before `end`.
void Gen::edit_word(std::string &t, Rng &r, size_t from, size_t end, int op) const {
  // Insert puts a space and a new word before the target word, delete removes the space and the
  // word, replace overwrites only the word. In a cat sat with from 0 the target is cat, and delete
  // leaves a sat.
  size_t space = t.find(' ', from);
  if (space == std::string::npos || space + 1 >= end) return;
  size_t w = space + 1, e = w;
  while (e < end && t[e] != ' ' && t[e] != '\n') ++e;
  // An edit that lands on markup does nothing, so some of a revision's edits are no-ops.
  if (!plain_word(std::string_view(t).substr(w, e - w))) return;
  std::string add;
  if (op == kInsert) {
    add = ' ';
    word(add, r);
    t.insert(space, add);
  } else if (op == kDelete) {
    t.erase(space, e - space);
  } else {
    word(add, r);
    t.replace(w, e - w, add);
  }
}

// The sentence after the first ". " at or after `from`: it ends at the next
// full stop followed by a space or the line's end, on the same line.
void Gen::edit_sentence(std::string &t, Rng &r, size_t from, size_t end, int op) const {
  // The sentence starts after the first full stop and space at or after from, and must end in a
  // full stop before end and on the same line, or nothing happens.
  size_t stop = t.find(". ", from);
  if (stop == std::string::npos || stop + 2 >= end) return;
  size_t b = stop + 2, e = b;
  while (e < end && t[e] != '\n' &&
         !(t[e] == '.' && e + 1 < t.size() && (t[e + 1] == ' ' || t[e + 1] == '\n')))
    ++e;
  if (e >= end || t[e] != '.') return;
  std::string add;
  if (op == kInsert) {
    sentence(add, r, 5, 22);
    add += ' ';
    t.insert(b, add);
  } else if (op == kDelete) {
    // A sentence followed by a space is removed with that space; one that ends its line is removed
    // with the space before it, so the line still ends in the previous sentence's full stop.
    if (t[e + 1] == ' ')
      t.erase(b, e + 2 - b);  // and the space after it
    else
      t.erase(stop + 1, e - stop);  // last on its line: the space before
  } else {
    sentence(add, r, 5, 22);
    // The replaced span includes the full stop, which the new sentence supplies again.
    t.replace(b, e + 1 - b, add);
  }
}

// One revision's edits to a page's running text: one to four small changes,
// each a word or a sentence inserted, replaced or deleted, and in one
// revision out of 25 a new paragraph. Edits stay in the body, before the
// references and categories every article ends with. Inserting is likelier
// while the text is under three quarters of the page's size and deleting
// above it, so a text grows from its first version and then holds its size.
void Gen::edit_text(std::string &t, const PageAttr &pa, u32 k) const {
  Rng r(H(gseed_, pa.id, k, kSaltEdit));
  // Three quarters of base_size: the size a running text grows to and then hovers around.
  const size_t target = static_cast<size_t>(pa.base_size) * 3 / 4;
  auto body_end = [&t] {
    size_t e = t.find("== References ==");
    return e == std::string::npos ? t.size() : e;
  };
  // One revision in 25 adds a paragraph after the first blank line found from a random point of
  // the body; none when that blank line lies past the body.
  if (r.below(25) == 0 && body_end() > 0) {
    size_t at = t.find("\n\n", r.below(static_cast<u32>(body_end())));
    if (at != std::string::npos && at < body_end()) {
      std::string add;
      block(add, r, 1, pa);
      t.insert(at + 2, add);
    }
  }
  const u32 n = 1 + r.below(4);
  for (u32 i = 0; i < n; ++i) {
    const size_t end = body_end();
    // A body this short cannot be edited; the remaining edits are skipped.
    if (end < 2) break;
    const bool grow = t.size() < target;
    const u32 d = r.below(100);
    // Below the target: 45 insert, 35 replace, 20 delete out of 100; at or above it 20, 35 and 45.
    const int op = d < (grow ? 45u : 20u) ? kInsert : d < (grow ? 80u : 55u) ? kReplace : kDelete;
    const size_t from = r.below(static_cast<u32>(end));
    // 55 in 100 edits touch a word, the rest a sentence.
    if (r.below(100) < 55)
      edit_word(t, r, from, end, op);
    else
      edit_sentence(t, r, from, end, op);
  }
}

// The text of revision `rev`, the k-th of its page (k counts from 0, and
// successive calls for one page come with k = 0, 1, 2, ...).
void Gen::revision_text(std::string &t, const PageAttr &pa, u32 k, u32 rev) {
  // Without --evolve, and for redirects, each revision is rebuilt from k alone. With it the page's
  // running text carries over from call to call, so every caller must clear page_text_ and replay
  // each page's revisions in order from k = 0; rows_text and emit_xml do so.
  if (!cfg_.evolve || pa.redirect) {
    gen_text(t, pa, k, rev);
    return;
  }
  if (page_text_.size() <= pa.id) page_text_.resize(pa.id + 1);
  std::string &current = page_text_[pa.id];
  if (k == 0)
    base_text(current, pa, 0);
  else
    edit_text(current, pa, k);
  // The running text keeps LF line ends and no control bytes; only the copy returned gets them.
  t = current;
  finish_text(t, pa, rev);
}

// ----------------------------------------------------------------- rows ---

void Gen::row_actor(std::string &s, u32 aid) const {
  const Actor &a = actors_[aid];
  s = "(";
  put_u64(s, aid);
  s += ',';
  // Anonymous actors have actor_user NULL.
  if (a.user)
    put_u64(s, a.user);
  else
    s += "NULL";
  s += ',';
  std::string n;
  actor_name(n, aid);
  put_str(s, n);
  s += ')';
}

void Gen::row_user(std::string &s, u32 uid) const {
  const User &u = users_[uid];
  // Password and token characters come from an Rng seeded by the user id, so the row is the same
  // in plan's size estimate and in the output.
  Rng r(H(gseed_, uid, kSaltUser));
  static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static const char hex[] = "0123456789abcdef";
  std::string n;
  user_name(n, uid);
  s = "(";
  put_u64(s, uid);
  s += ',';
  put_str(s, n);
  s += ",'',";
  // User 2 gets fixed values in place of the random password hash and token every other user gets.
  if (uid == 2) {
    s += "'','',NULL,'',";
    put_ts14(s, u.touched);
    s += ",'*** INVALID ***\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0',NULL,NULL,NULL,";
  } else {
    s += "':pbkdf2:sha512:30000:64:";
    for (int i = 0; i < 22; ++i) s += b64[r.below(64)];
    s += "==:";
    for (int i = 0; i < 86; ++i) s += b64[r.below(64)];
    s += "==','',NULL,'',";
    put_ts14(s, u.touched);
    s += ",'";
    for (int i = 0; i < 32; ++i) s += hex[r.below(16)];
    s += "',NULL,NULL,NULL,";
  }
  put_ts14(s, u.reg);
  s += ',';
  put_u64(s, u.edits);
  s += ",NULL)";
}

void Gen::row_comment(std::string &s, u32 cid) {
  comment_text(tmp_, cid);
  u32 c = crc32_of(tmp_);
  // comment_hash is the CRC-32 read as a signed 32-bit value; a CRC of 0x80000000 or more comes
  // out negative.
  int64_t hash = static_cast<int64_t>(static_cast<int32_t>(c));
  s = "(";
  put_u64(s, cid);
  s += ',';
  put_i64(s, hash);
  s += ',';
  put_str(s, tmp_);
  s += ",NULL)";
}

void Gen::row_page(std::string &s, const PageAttr &pa) const {
  const PageState &ps = pages_[pa.id];
  const Rev &latest = revs_[ps.latest_rev];
  s = "(";
  put_u64(s, pa.id);
  s += ',';
  put_i64(s, pa.ns);
  s += ',';
  put_str(s, shown_title(pa));
  if (cfg_.legacy) s += ",''";
  s += pa.redirect ? ",1," : ",0,";
  s += ps.nrev == 1 ? "1," : "0,";
  // page_random is written as 0. and 12 digits with trailing zeros dropped: random12 =
  // 500000000000 gives 0.5, and 0 gives 0.
  if (pa.random12 == 0) {
    s += '0';
  } else {
    char b[24];
    std::snprintf(b, sizeof b, "%012llu",
                  static_cast<unsigned long long>(pa.random12 % 1000000000000ULL));
    int e = 12;
    while (e > 0 && b[e - 1] == '0') --e;
    s += "0.";
    s.append(b, e);
  }
  s += ',';
  // page_touched is 30 s after the latest revision; page_links_updated is 31 s after it, or NULL
  // for the pages whose random12 ends in 0.
  put_ts14(s, latest.ts + 30);
  s += ',';
  if (pa.random12 % 10 == 0)
    s += "NULL";
  else
    put_ts14(s, latest.ts + 31);
  s += ',';
  put_u64(s, ps.latest_rev);
  s += ',';
  put_u64(s, latest.len);
  s += ",'wikitext',NULL)";
}

void Gen::row_revision(std::string &s, u32 r) {
  const Rev &v = revs_[r];
  s = "(";
  put_u64(s, r);
  s += ',';
  put_u64(s, v.page);
  s += ',';
  // The legacy schema inlines the comment text and the user id and name; the current one stores
  // comment and actor ids.
  if (cfg_.legacy) {
    put_u64(s, r);  // rev_text_id
    s += ',';
    comment_text(tmp_, v.comment);
    put_str(s, tmp_);
    s += ',';
    put_u64(s, actors_[v.actor].user);
    s += ',';
    actor_name(name_, v.actor);
    put_str(s, name_);
  } else {
    put_u64(s, v.comment);
    s += ',';
    put_u64(s, v.actor);
  }
  s += ',';
  put_ts14(s, v.ts);
  s += v.minor ? ",1," : ",0,";
  // rev_deleted is nonzero only for revisions hidden since the earlier dump.
  put_u64(s, hidden_later(r));
  s += ',';
  put_u64(s, v.len);
  s += ',';
  put_u64(s, v.parent);
  s += ",'";
  s.append(v.sha1, 31);
  s += cfg_.legacy ? "',NULL,NULL)" : "')";
}

void Gen::row_content(std::string &s, u32 r) const {
  const Rev &v = revs_[r];
  s = "(";
  // Content row r: size, sha1, model 1 and the address of text row r.
  put_u64(s, r);
  s += ',';
  put_u64(s, v.len);
  s += ",'";
  s.append(v.sha1, 31);
  s += "',1,'tt:";
  put_u64(s, r);
  s += "')";
}

void Gen::row_slots(std::string &s, u32 r) const {
  // Slot (revision r, role 1) pointing to content r, with r as its origin.
  s = "(";
  put_u64(s, r);
  s += ",1,";
  put_u64(s, r);
  s += ',';
  put_u64(s, r);
  s += ')';
}

void Gen::row_cl(std::string &s, const PageAttr &pa, u32 i) const {
  std::string key, prefix;
  const std::string &cn = cat_name(pa.cats[i]);
  // With a sort prefix the key starts with the title's last token and a newline: Alder_Birch_Cedar
  // gives prefix Cedar and key CEDAR, newline, ALDER BIRCH CEDAR.
  if (pa.sort_prefix) {
    size_t us = pa.title.rfind('_');
    prefix = pa.title.substr(us == std::string::npos ? 0 : us + 1);
    key = prefix;
    key += '\n';
  }
  for (char c : pa.title) key += (c == '_') ? ' ' : c;
  for (char &c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  // Cut to the 230 bytes cl_sortkey holds.
  if (key.size() > 230) key.resize(230);
  s = "(";
  put_u64(s, pa.id);
  s += ',';
  put_str(s, cn);
  s += ',';
  put_str(s, key);
  s += ',';
  put_str(s, prefix);
  s += ',';
  // cl_timestamp is 45 s after the page's first revision.
  put_ts_sql(s, revs_[pages_[pa.id].first_rev].ts + 45);
  s += ",'uppercase',";
  s += pa.ns == 14 ? "'subcat')" : pa.ns == 6 ? "'file')" : "'page')";
}

void Gen::row_redirect(std::string &s, const PageAttr &pa) const {
  PageAttr tg = page_attr(pa.target);
  s = "(";
  put_u64(s, pa.id);
  s += ',';
  put_i64(s, tg.ns);
  s += ',';
  // The target's title as shown, so a redirect to a moved page names the new title.
  put_str(s, shown_title(tg));
  s += ",'','')";
}

// cat_id comes from the caller: plan numbers categories by first use, rows_category by category
// index.
void Gen::row_category(std::string &s, u32 cat_id, u32 c) const {
  const std::string &cn = cat_name(c);
  s = "(";
  put_u64(s, cat_id);
  s += ',';
  put_str(s, cn);
  s += ',';
  put_u64(s, cats_[c].pages);
  s += ',';
  put_u64(s, cats_[c].subcats);
  s += ',';
  put_u64(s, cats_[c].files);
  s += ')';
}

void Gen::row_search(std::string &s, const PageAttr &pa) const {
  std::string t;
  // Title with underscores as spaces and ASCII capitals lowercased.
  for (char c : pa.title)
    t += (c == '_') ? ' ' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  s = "(";
  put_u64(s, pa.id);
  s += ',';
  put_str(s, t);
  s += ",'";
  // The body is 10 to 39 random words seeded by the page id, not the page's text.
  Rng r(H(gseed_, pa.id, kSaltSearch));
  std::string body;
  int n = 10 + r.below(30);
  for (int i = 0; i < n; ++i) {
    if (i) body += ' ';
    word(body, r);
  }
  put_esc(s, body.data(), body.size());
  s += "')";
}

void Gen::row_text(std::string &s, u32 id, const std::string &text) const {
  s = "(";
  put_u64(s, id);
  s += ",'";
  put_esc(s, text.data(), text.size());
  s += "','utf-8')";
}

// --------------------------------------------------------------- planning --

void Gen::plan_initial() {
  // Index 0 of each vector is a placeholder so that ids index them directly.
  revs_.assign(1, Rev{});
  pages_.assign(1, PageState{});
  actors_.assign(1, Actor{});
  users_.assign(1, User{});
  cats_.assign(ncats_, CatCount{});
  // A fresh install: user 1 "Admin", user 2 "MediaWiki default".
  for (u32 uid = 1; uid <= 2; ++uid) {
    actors_.push_back(Actor{uid, 0});
    // Both install accounts register and are touched a minute before kBaseTime.
    users_.push_back(User{uid, kBaseTime - 60, kBaseTime - 60, 0});
  }
  ncomments_ = 1;  // comment 1 is the empty summary
  nips_ = 0;
  ncatlinks_ = 0;
  nredirects_ = 0;
}

// Adds revisions; in size mode stops once the estimated dump size (fixed
// part plus the rows every revision brings) reaches the target.
void Gen::plan(u64 fixed_bytes) {
  // Defaults: 250 (text) or 400 (meta) revisions in 1000 start a page; new actors come 50 or 30 in
  // 1000; timestamp gaps average 3000 or 150 seconds.
  const u32 p_new_pm = cfg_.new_page_pm != 0 ? cfg_.new_page_pm : cfg_.meta ? 400 : 250;
  const u32 new_actor_pm = cfg_.meta ? 30 : 50;
  const u64 mean_gap = cfg_.meta ? 150 : 3000;
  u64 est = fixed_bytes;
  u64 last_cost = 0;
  u32 nused_cats = used_categories();
  u64 ts = kBaseTime;
  page_text_.clear();
  if (!cfg_.by_size)
    revs_.reserve(cfg_.revisions + 1);
  else
    revs_.reserve(cfg_.size / (cfg_.meta ? 400 : 8000) + 16);
  for (u32 r = 1;; ++r) {
    // In size mode revision 1 is always made; after it the loop stops once the estimate plus half
    // the last revision's cost reaches the target, so the dump overshoots by about half a revision
    // at most. Size 1000000, est 999000, last cost 3000: 999000 + 1500 reaches it and planning
    // stops.
    if (!cfg_.by_size) {
      if (r > cfg_.revisions) break;
    } else if (r > 1 && est + last_cost / 2 >= cfg_.size) {
      break;
    }
    // Keeps revision ids within u32.
    if (r == 0xFFFFFFFFu) break;
    Rng rr(H(gseed_, r, kSaltRev));
    if (cfg_.evolve) {
      // Gaps are uniform in 1..2 * mean_gap - 1. With --evolve every revision advances the clock;
      // otherwise 6 in 100 keep the previous timestamp.
      if (r > 1) ts += 1 + rr.below(static_cast<u32>(2 * mean_gap - 1));
    } else if (r > 1 && rr.below(100) >= 6) {
      ts += 1 + rr.below(static_cast<u32>(2 * mean_gap - 1));
    }

    // Page: new (while under the limit), a recently created one or any one;
    // with --evolve, any one or one of the oldest, which a wiki's readers
    // (and so its editors) find first.
    u32 pid;
    bool newpage = false;
    // Revision 1 always creates page 1; once max_pages pages exist, no new page is started.
    if (r == 1 || (rr.pm(p_new_pm) && P() < cfg_.max_pages)) {
      pid = static_cast<u32>(pages_.size());
      pages_.push_back(PageState{r, r, 0});
      newpage = true;
    } else if (cfg_.evolve) {
      u32 n = P();
      // Half the time any page, half the time one skewed towards low ids, the oldest pages.
      pid = rr.below(2) ? 1 + rr.below(n)
                        : 1 + static_cast<u32>((static_cast<u64>(rr.below(n)) * rr.below(n)) / n);
    } else if (rr.below(2)) {
      // One of the last 50 pages, or of all pages while there are fewer.
      pid = P() - rr.below(std::min<u32>(P(), 50));
    } else {
      pid = 1 + rr.below(P());
    }

    // Actor: revision 1 by "MediaWiki default", then mostly regulars.
    u64 cost = 0;
    u32 aid;
    // Revision 1 goes to actor 2. A new actor also comes while only the two install actors exist;
    // 7 in 10 new actors are registered users, the rest anonymous and numbered in order.
    if (r == 1) {
      aid = 2;
    } else if (rr.pm(new_actor_pm) || actors_.size() < 4) {
      aid = static_cast<u32>(actors_.size());
      if (rr.below(10) < 7) {
        u32 uid = static_cast<u32>(users_.size());
        actors_.push_back(Actor{uid, 0});
        users_.push_back(User{aid, ts - 600, ts, 0});
        // Rows are built here only to add their lengths to the size estimate.
        row_user(row_, uid);
        cost += row_.size() + 1;
      } else {
        actors_.push_back(Actor{0, nips_++});
      }
      if (!cfg_.legacy) {
        row_actor(row_, aid);
        cost += row_.size() + 1;
      }
    } else {
      u32 a = static_cast<u32>(actors_.size() - 1);
      // Skewed towards early actors; actor 2 is mapped to 1, so MediaWiki default is credited only
      // with revision 1.
      aid = 1 + static_cast<u32>((static_cast<u64>(rr.below(a)) * rr.below(a)) / a);
      if (aid == 2) aid = 1;
    }
    if (u32 uid = actors_[aid].user) {
      users_[uid].edits++;
      users_[uid].touched = ts;
    }

    // Comment: new, empty or an existing one.
    u32 cid;
    u32 cr = rr.below(100);
    // Out of 100: 0-54 a new comment, 55-64 the empty one, 65-99 reuse of an earlier one.
    if (r == 1 || (cr >= 55 && cr < 65)) {
      cid = 1;
    } else if (cr < 55) {
      cid = ++ncomments_;
      if (!cfg_.legacy) {
        row_comment(row_, cid);
        cost += row_.size() + 1;
      }
    } else {
      cid = 1 + rr.below(ncomments_);
    }

    // Taken only now, after the push_back above that could have moved pages_.
    PageState &ps = pages_[pid];
    u32 k = ps.nrev;
    PageAttr pa = page_attr(pid);
    // Built here for len and sha1; rows_text builds it again and checks that the length matches.
    revision_text(text_, pa, k, r);

    Rev v{};
    v.page = pid;
    v.actor = aid;
    v.comment = cid;
    v.parent = newpage ? 0 : ps.latest_rev;
    v.len = static_cast<u32>(text_.size());
    v.minor = (r > 1 && rr.below(100) < 22) ? 1 : 0;
    v.ts = ts;
    u8 digest[20];
    sha1(text_.data(), text_.size(), digest);
    base36_31(digest, v.sha1);
    revs_.push_back(v);
    ps.latest_rev = r;
    ps.nrev++;

    // Bytes this revision adds to the dump.
    row_revision(row_, r);
    cost += row_.size() + 1;
    // The text row: an opening parenthesis, the id, a comma and quote, the escaped text, the
    // 10-byte closing with its flags, and the separator before the row.
    cost += 1 + digits10(r) + 2 + esc_len(text_.data(), text_.size()) + 10 + 1;  // text row
    if (!cfg_.legacy) {
      row_content(row_, r);
      cost += row_.size() + 1;
      row_slots(row_, r);
      cost += row_.size() + 1;
    }
    if (newpage) {
      row_page(row_, pa);
      cost += row_.size() + 1;
      for (u32 i = 0; i < pa.ncat; ++i) {
        row_cl(row_, pa, i);
        cost += row_.size() + 1;
        CatCount &cc = cats_[pa.cats[i]];
        cc.pages++;
        // The first page in a category gives the category its row.
        if (cc.pages == 1) {  // the category gets its row
          row_category(row_, ++nused_cats, pa.cats[i]);
          cost += row_.size() + 1;
        }
        if (pa.ns == 14) cc.subcats++;
        if (pa.ns == 6) cc.files++;
      }
      ncatlinks_ += pa.ncat;
      if (pa.redirect) {
        row_redirect(row_, pa);
        cost += row_.size() + 1;
        nredirects_++;
      }
      // Only pages 1 to 3 get searchindex rows.
      if (pid <= 3) {
        row_search(row_, pa);
        cost += row_.size() + 1;
      }
    }
    est += cost;
    last_cost = cost;
  }
}

// --------------------------------------------------------------- emission --

constexpr std::string_view kHeader =
    "-- MySQL dump 10.13  Distrib 8.0.36, for Linux (x86_64)\n"
    "--\n"
    "-- Host: localhost    Database: wikidb\n"
    "-- ------------------------------------------------------\n"
    "-- Server version\t8.0.36\n"
    "\n"
    "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;\n"
    "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;\n"
    "/*!50503 SET NAMES utf8mb4 */;\n"
    "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;\n"
    "/*!40103 SET TIME_ZONE='+00:00' */;\n"
    "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n"
    "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
    "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
    "/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\n";

constexpr std::string_view kFooter =
    "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\n"
    "\n"
    "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
    "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\n"
    "/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\n"
    "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;\n"
    "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\n"
    "/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;\n"
    "\n"
    "-- Dump completed on 2024-03-01 12:00:00\n";

// Table definitions as SHOW CREATE TABLE prints them; "@AI@" stands for the
// " AUTO_INCREMENT=N" table option.

constexpr std::string_view kDdlActor = R"(CREATE TABLE `actor` (
  `actor_id` bigint unsigned NOT NULL AUTO_INCREMENT,
  `actor_user` int unsigned DEFAULT NULL,
  `actor_name` varbinary(255) NOT NULL,
  PRIMARY KEY (`actor_id`),
  UNIQUE KEY `actor_name` (`actor_name`),
  UNIQUE KEY `actor_user` (`actor_user`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlArchive = R"(CREATE TABLE `archive` (
  `ar_id` int unsigned NOT NULL AUTO_INCREMENT,
  `ar_namespace` int NOT NULL DEFAULT '0',
  `ar_title` varbinary(255) NOT NULL DEFAULT '',
  `ar_comment_id` bigint unsigned NOT NULL,
  `ar_actor` bigint unsigned NOT NULL,
  `ar_timestamp` binary(14) NOT NULL,
  `ar_minor_edit` tinyint NOT NULL DEFAULT '0',
  `ar_rev_id` int unsigned NOT NULL,
  `ar_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  `ar_len` int unsigned DEFAULT NULL,
  `ar_page_id` int unsigned DEFAULT NULL,
  `ar_parent_id` int unsigned DEFAULT NULL,
  `ar_sha1` varbinary(32) NOT NULL DEFAULT '',
  PRIMARY KEY (`ar_id`),
  UNIQUE KEY `ar_revid_uniq` (`ar_rev_id`),
  KEY `ar_name_title_timestamp` (`ar_namespace`,`ar_title`,`ar_timestamp`),
  KEY `ar_actor_timestamp` (`ar_actor`,`ar_timestamp`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlArchiveLegacy = R"(CREATE TABLE `archive` (
  `ar_id` int unsigned NOT NULL AUTO_INCREMENT,
  `ar_namespace` int NOT NULL DEFAULT '0',
  `ar_title` varbinary(255) NOT NULL DEFAULT '',
  `ar_text` mediumblob NOT NULL,
  `ar_comment` varbinary(767) NOT NULL,
  `ar_user` int unsigned NOT NULL DEFAULT '0',
  `ar_user_text` varbinary(255) NOT NULL,
  `ar_timestamp` binary(14) NOT NULL DEFAULT '\0\0\0\0\0\0\0\0\0\0\0\0\0\0',
  `ar_minor_edit` tinyint NOT NULL DEFAULT '0',
  `ar_flags` tinyblob NOT NULL,
  `ar_rev_id` int unsigned DEFAULT NULL,
  `ar_text_id` int unsigned DEFAULT NULL,
  `ar_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  `ar_len` int unsigned DEFAULT NULL,
  `ar_page_id` int unsigned DEFAULT NULL,
  `ar_parent_id` int unsigned DEFAULT NULL,
  `ar_sha1` varbinary(32) NOT NULL DEFAULT '',
  `ar_content_model` varbinary(32) DEFAULT NULL,
  `ar_content_format` varbinary(64) DEFAULT NULL,
  PRIMARY KEY (`ar_id`),
  KEY `name_title_timestamp` (`ar_namespace`,`ar_title`,`ar_timestamp`),
  KEY `ar_usertext_timestamp` (`ar_user_text`,`ar_timestamp`),
  KEY `ar_revid` (`ar_rev_id`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlCategory = R"(CREATE TABLE `category` (
  `cat_id` int unsigned NOT NULL AUTO_INCREMENT,
  `cat_title` varbinary(255) NOT NULL,
  `cat_pages` int NOT NULL DEFAULT '0',
  `cat_subcats` int NOT NULL DEFAULT '0',
  `cat_files` int NOT NULL DEFAULT '0',
  PRIMARY KEY (`cat_id`),
  UNIQUE KEY `cat_title` (`cat_title`),
  KEY `cat_pages` (`cat_pages`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlCategorylinks = R"(CREATE TABLE `categorylinks` (
  `cl_from` int unsigned NOT NULL DEFAULT '0',
  `cl_to` varbinary(255) NOT NULL DEFAULT '',
  `cl_sortkey` varbinary(230) NOT NULL DEFAULT '',
  `cl_sortkey_prefix` varbinary(255) NOT NULL DEFAULT '',
  `cl_timestamp` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `cl_collation` varbinary(32) NOT NULL DEFAULT '',
  `cl_type` enum('page','subcat','file') NOT NULL DEFAULT 'page',
  PRIMARY KEY (`cl_from`,`cl_to`),
  KEY `cl_sortkey` (`cl_to`,`cl_type`,`cl_sortkey`,`cl_from`),
  KEY `cl_timestamp` (`cl_to`,`cl_timestamp`),
  KEY `cl_collation_ext` (`cl_collation`,`cl_to`,`cl_type`,`cl_from`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlCategorylinksLegacy = R"(CREATE TABLE `categorylinks` (
  `cl_from` int unsigned NOT NULL DEFAULT '0',
  `cl_to` varbinary(255) NOT NULL DEFAULT '',
  `cl_sortkey` varbinary(230) NOT NULL DEFAULT '',
  `cl_sortkey_prefix` varbinary(255) NOT NULL DEFAULT '',
  `cl_timestamp` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `cl_collation` varbinary(32) NOT NULL DEFAULT '',
  `cl_type` enum('page','subcat','file') NOT NULL DEFAULT 'page',
  UNIQUE KEY `cl_from` (`cl_from`,`cl_to`),
  KEY `cl_sortkey` (`cl_to`,`cl_type`,`cl_sortkey`,`cl_from`),
  KEY `cl_timestamp` (`cl_to`,`cl_timestamp`),
  KEY `cl_collation_ext` (`cl_collation`,`cl_to`,`cl_type`,`cl_from`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlComment = R"(CREATE TABLE `comment` (
  `comment_id` bigint unsigned NOT NULL AUTO_INCREMENT,
  `comment_hash` int NOT NULL,
  `comment_text` blob NOT NULL,
  `comment_data` blob,
  PRIMARY KEY (`comment_id`),
  KEY `comment_hash` (`comment_hash`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlContent = R"(CREATE TABLE `content` (
  `content_id` bigint unsigned NOT NULL AUTO_INCREMENT,
  `content_size` int unsigned NOT NULL,
  `content_sha1` varbinary(32) NOT NULL,
  `content_model` smallint unsigned NOT NULL,
  `content_address` varbinary(255) NOT NULL,
  PRIMARY KEY (`content_id`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlContentModels = R"(CREATE TABLE `content_models` (
  `model_id` int NOT NULL AUTO_INCREMENT,
  `model_name` varbinary(64) NOT NULL,
  PRIMARY KEY (`model_id`),
  UNIQUE KEY `model_name` (`model_name`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlExternallinks = R"(CREATE TABLE `externallinks` (
  `el_id` int unsigned NOT NULL AUTO_INCREMENT,
  `el_from` int unsigned NOT NULL DEFAULT '0',
  `el_to` blob NOT NULL,
  `el_index` blob NOT NULL,
  `el_index_60` varbinary(60) NOT NULL,
  PRIMARY KEY (`el_id`),
  KEY `el_from` (`el_from`,`el_to`(40)),
  KEY `el_to` (`el_to`(60),`el_from`),
  KEY `el_index` (`el_index`(60)),
  KEY `el_index_60` (`el_index_60`,`el_id`),
  KEY `el_from_index_60` (`el_from`,`el_index_60`,`el_id`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlExternallinksLegacy = R"(CREATE TABLE `externallinks` (
  `el_id` int unsigned NOT NULL AUTO_INCREMENT,
  `el_from` int unsigned NOT NULL DEFAULT '0',
  `el_to` blob NOT NULL,
  `el_index` blob NOT NULL,
  PRIMARY KEY (`el_id`),
  KEY `el_from` (`el_from`,`el_to`(40)),
  KEY `el_to` (`el_to`(60),`el_from`),
  KEY `el_index` (`el_index`(60))
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlInterwiki = R"(CREATE TABLE `interwiki` (
  `iw_prefix` varbinary(32) NOT NULL,
  `iw_url` blob NOT NULL,
  `iw_api` blob NOT NULL,
  `iw_wikiid` varbinary(64) NOT NULL,
  `iw_local` tinyint(1) NOT NULL,
  `iw_trans` tinyint NOT NULL DEFAULT '0',
  PRIMARY KEY (`iw_prefix`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlLogging = R"(CREATE TABLE `logging` (
  `log_id` int unsigned NOT NULL AUTO_INCREMENT,
  `log_type` varbinary(32) NOT NULL DEFAULT '',
  `log_action` varbinary(32) NOT NULL DEFAULT '',
  `log_timestamp` binary(14) NOT NULL DEFAULT '19700101000000',
  `log_actor` bigint unsigned NOT NULL,
  `log_namespace` int NOT NULL DEFAULT '0',
  `log_title` varbinary(255) NOT NULL DEFAULT '',
  `log_page` int unsigned DEFAULT NULL,
  `log_comment_id` bigint unsigned NOT NULL,
  `log_params` blob NOT NULL,
  `log_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  PRIMARY KEY (`log_id`),
  KEY `log_type_time` (`log_type`,`log_timestamp`),
  KEY `log_actor_time` (`log_actor`,`log_timestamp`),
  KEY `log_page_time` (`log_namespace`,`log_title`,`log_timestamp`),
  KEY `log_times` (`log_timestamp`),
  KEY `log_actor_type_time` (`log_actor`,`log_type`,`log_timestamp`),
  KEY `log_page_id_time` (`log_page`,`log_timestamp`),
  KEY `log_type_action` (`log_type`,`log_action`,`log_timestamp`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlLoggingLegacy = R"(CREATE TABLE `logging` (
  `log_id` int unsigned NOT NULL AUTO_INCREMENT,
  `log_type` varbinary(32) NOT NULL DEFAULT '',
  `log_action` varbinary(32) NOT NULL DEFAULT '',
  `log_timestamp` binary(14) NOT NULL DEFAULT '19700101000000',
  `log_user` int unsigned NOT NULL DEFAULT '0',
  `log_user_text` varbinary(255) NOT NULL DEFAULT '',
  `log_namespace` int NOT NULL DEFAULT '0',
  `log_title` varbinary(255) NOT NULL DEFAULT '',
  `log_page` int unsigned DEFAULT NULL,
  `log_comment` varbinary(767) NOT NULL DEFAULT '',
  `log_params` blob NOT NULL,
  `log_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  PRIMARY KEY (`log_id`),
  KEY `type_time` (`log_type`,`log_timestamp`),
  KEY `user_time` (`log_user`,`log_timestamp`),
  KEY `page_time` (`log_namespace`,`log_title`,`log_timestamp`),
  KEY `times` (`log_timestamp`),
  KEY `log_user_type_time` (`log_user`,`log_type`,`log_timestamp`),
  KEY `log_page_id_time` (`log_page`,`log_timestamp`),
  KEY `type_action` (`log_type`,`log_action`,`log_timestamp`),
  KEY `log_user_text_type_time` (`log_user_text`,`log_type`,`log_timestamp`),
  KEY `log_user_text_time` (`log_user_text`,`log_timestamp`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlObjectcache = R"(CREATE TABLE `objectcache` (
  `keyname` varbinary(255) NOT NULL DEFAULT '',
  `value` mediumblob,
  `exptime` binary(14) NOT NULL,
  `modtoken` varbinary(17) NOT NULL DEFAULT '00000000000000000',
  `flags` int unsigned DEFAULT NULL,
  PRIMARY KEY (`keyname`),
  KEY `exptime` (`exptime`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlObjectcacheLegacy = R"(CREATE TABLE `objectcache` (
  `keyname` varbinary(255) NOT NULL DEFAULT '',
  `value` mediumblob,
  `exptime` datetime DEFAULT NULL,
  PRIMARY KEY (`keyname`),
  KEY `exptime` (`exptime`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlPage = R"(CREATE TABLE `page` (
  `page_id` int unsigned NOT NULL AUTO_INCREMENT,
  `page_namespace` int NOT NULL,
  `page_title` varbinary(255) NOT NULL,
  `page_is_redirect` tinyint unsigned NOT NULL DEFAULT '0',
  `page_is_new` tinyint unsigned NOT NULL DEFAULT '0',
  `page_random` double unsigned NOT NULL,
  `page_touched` binary(14) NOT NULL,
  `page_links_updated` varbinary(14) DEFAULT NULL,
  `page_latest` int unsigned NOT NULL,
  `page_len` int unsigned NOT NULL,
  `page_content_model` varbinary(32) DEFAULT NULL,
  `page_lang` varbinary(35) DEFAULT NULL,
  PRIMARY KEY (`page_id`),
  UNIQUE KEY `page_name_title` (`page_namespace`,`page_title`),
  KEY `page_random` (`page_random`),
  KEY `page_len` (`page_len`),
  KEY `page_redirect_namespace_len` (`page_is_redirect`,`page_namespace`,`page_len`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlPageLegacy = R"(CREATE TABLE `page` (
  `page_id` int unsigned NOT NULL AUTO_INCREMENT,
  `page_namespace` int NOT NULL,
  `page_title` varbinary(255) NOT NULL,
  `page_restrictions` tinyblob NOT NULL,
  `page_is_redirect` tinyint unsigned NOT NULL DEFAULT '0',
  `page_is_new` tinyint unsigned NOT NULL DEFAULT '0',
  `page_random` double unsigned NOT NULL,
  `page_touched` binary(14) NOT NULL DEFAULT '\0\0\0\0\0\0\0\0\0\0\0\0\0\0',
  `page_links_updated` varbinary(14) DEFAULT NULL,
  `page_latest` int unsigned NOT NULL,
  `page_len` int unsigned NOT NULL,
  `page_content_model` varbinary(32) DEFAULT NULL,
  `page_lang` varbinary(35) DEFAULT NULL,
  PRIMARY KEY (`page_id`),
  UNIQUE KEY `name_title` (`page_namespace`,`page_title`),
  KEY `page_random` (`page_random`),
  KEY `page_len` (`page_len`),
  KEY `page_redirect_namespace_len` (`page_is_redirect`,`page_namespace`,`page_len`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlPageProps = R"(CREATE TABLE `page_props` (
  `pp_page` int unsigned NOT NULL,
  `pp_propname` varbinary(60) NOT NULL,
  `pp_value` blob NOT NULL,
  `pp_sortkey` float DEFAULT NULL,
  PRIMARY KEY (`pp_page`,`pp_propname`),
  UNIQUE KEY `pp_propname_page` (`pp_propname`,`pp_page`),
  UNIQUE KEY `pp_propname_sortkey_page` (`pp_propname`,`pp_sortkey`,`pp_page`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlPagelinks = R"(CREATE TABLE `pagelinks` (
  `pl_from` int unsigned NOT NULL DEFAULT '0',
  `pl_namespace` int NOT NULL DEFAULT '0',
  `pl_title` varbinary(255) NOT NULL DEFAULT '',
  `pl_from_namespace` int NOT NULL DEFAULT '0',
  PRIMARY KEY (`pl_from`,`pl_namespace`,`pl_title`),
  KEY `pl_namespace` (`pl_namespace`,`pl_title`,`pl_from`),
  KEY `pl_backlinks_namespace` (`pl_from_namespace`,`pl_namespace`,`pl_title`,`pl_from`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlPagelinksLegacy = R"(CREATE TABLE `pagelinks` (
  `pl_from` int unsigned NOT NULL DEFAULT '0',
  `pl_namespace` int NOT NULL DEFAULT '0',
  `pl_title` varbinary(255) NOT NULL DEFAULT '',
  `pl_from_namespace` int NOT NULL DEFAULT '0',
  UNIQUE KEY `pl_from` (`pl_from`,`pl_namespace`,`pl_title`),
  KEY `pl_namespace` (`pl_namespace`,`pl_title`,`pl_from`),
  KEY `pl_backlinks_namespace` (`pl_from_namespace`,`pl_namespace`,`pl_title`,`pl_from`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlRecentchanges = R"(CREATE TABLE `recentchanges` (
  `rc_id` int unsigned NOT NULL AUTO_INCREMENT,
  `rc_timestamp` binary(14) NOT NULL,
  `rc_actor` bigint unsigned NOT NULL,
  `rc_namespace` int NOT NULL DEFAULT '0',
  `rc_title` varbinary(255) NOT NULL DEFAULT '',
  `rc_comment_id` bigint unsigned NOT NULL,
  `rc_minor` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_bot` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_new` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_cur_id` int unsigned NOT NULL DEFAULT '0',
  `rc_this_oldid` int unsigned NOT NULL DEFAULT '0',
  `rc_last_oldid` int unsigned NOT NULL DEFAULT '0',
  `rc_type` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_source` varbinary(16) NOT NULL DEFAULT '',
  `rc_patrolled` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_ip` varbinary(40) NOT NULL DEFAULT '',
  `rc_old_len` int DEFAULT NULL,
  `rc_new_len` int DEFAULT NULL,
  `rc_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_logid` int unsigned NOT NULL DEFAULT '0',
  `rc_log_type` varbinary(255) DEFAULT NULL,
  `rc_log_action` varbinary(255) DEFAULT NULL,
  `rc_params` blob,
  PRIMARY KEY (`rc_id`),
  KEY `rc_timestamp` (`rc_timestamp`),
  KEY `rc_namespace_title_timestamp` (`rc_namespace`,`rc_title`,`rc_timestamp`),
  KEY `rc_cur_id` (`rc_cur_id`),
  KEY `rc_new_name_timestamp` (`rc_new`,`rc_namespace`,`rc_timestamp`),
  KEY `rc_ip` (`rc_ip`),
  KEY `rc_ns_actor` (`rc_namespace`,`rc_actor`),
  KEY `rc_actor` (`rc_actor`,`rc_timestamp`),
  KEY `rc_name_type_patrolled_timestamp` (`rc_namespace`,`rc_type`,`rc_patrolled`,`rc_timestamp`),
  KEY `rc_this_oldid` (`rc_this_oldid`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlRecentchangesLegacy = R"(CREATE TABLE `recentchanges` (
  `rc_id` int NOT NULL AUTO_INCREMENT,
  `rc_timestamp` varbinary(14) NOT NULL DEFAULT '',
  `rc_user` int unsigned NOT NULL DEFAULT '0',
  `rc_user_text` varbinary(255) NOT NULL,
  `rc_namespace` int NOT NULL DEFAULT '0',
  `rc_title` varbinary(255) NOT NULL DEFAULT '',
  `rc_comment` varbinary(767) NOT NULL DEFAULT '',
  `rc_minor` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_bot` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_new` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_cur_id` int unsigned NOT NULL DEFAULT '0',
  `rc_this_oldid` int unsigned NOT NULL DEFAULT '0',
  `rc_last_oldid` int unsigned NOT NULL DEFAULT '0',
  `rc_type` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_source` varbinary(16) NOT NULL DEFAULT '',
  `rc_patrolled` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_ip` varbinary(40) NOT NULL DEFAULT '',
  `rc_old_len` int DEFAULT NULL,
  `rc_new_len` int DEFAULT NULL,
  `rc_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  `rc_logid` int unsigned NOT NULL DEFAULT '0',
  `rc_log_type` varbinary(255) DEFAULT NULL,
  `rc_log_action` varbinary(255) DEFAULT NULL,
  `rc_params` blob,
  PRIMARY KEY (`rc_id`),
  KEY `rc_timestamp` (`rc_timestamp`),
  KEY `rc_namespace_title` (`rc_namespace`,`rc_title`),
  KEY `rc_cur_id` (`rc_cur_id`),
  KEY `new_name_timestamp` (`rc_new`,`rc_namespace`,`rc_timestamp`),
  KEY `rc_ip` (`rc_ip`),
  KEY `rc_ns_usertext` (`rc_namespace`,`rc_user_text`),
  KEY `rc_user_text` (`rc_user_text`,`rc_timestamp`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlRedirect = R"(CREATE TABLE `redirect` (
  `rd_from` int unsigned NOT NULL DEFAULT '0',
  `rd_namespace` int NOT NULL DEFAULT '0',
  `rd_title` varbinary(255) NOT NULL DEFAULT '',
  `rd_interwiki` varbinary(32) DEFAULT NULL,
  `rd_fragment` varbinary(255) DEFAULT NULL,
  PRIMARY KEY (`rd_from`),
  KEY `rd_ns_title` (`rd_namespace`,`rd_title`,`rd_from`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlRevision = R"(CREATE TABLE `revision` (
  `rev_id` int unsigned NOT NULL AUTO_INCREMENT,
  `rev_page` int unsigned NOT NULL,
  `rev_comment_id` bigint unsigned NOT NULL DEFAULT '0',
  `rev_actor` bigint unsigned NOT NULL DEFAULT '0',
  `rev_timestamp` binary(14) NOT NULL,
  `rev_minor_edit` tinyint unsigned NOT NULL DEFAULT '0',
  `rev_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  `rev_len` int unsigned DEFAULT NULL,
  `rev_parent_id` int unsigned DEFAULT NULL,
  `rev_sha1` varbinary(32) NOT NULL DEFAULT '',
  PRIMARY KEY (`rev_id`),
  KEY `rev_timestamp` (`rev_timestamp`),
  KEY `rev_page_timestamp` (`rev_page`,`rev_timestamp`),
  KEY `rev_actor_timestamp` (`rev_actor`,`rev_timestamp`,`rev_id`),
  KEY `rev_page_actor_timestamp` (`rev_page`,`rev_actor`,`rev_timestamp`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlRevisionLegacy = R"(CREATE TABLE `revision` (
  `rev_id` int unsigned NOT NULL AUTO_INCREMENT,
  `rev_page` int unsigned NOT NULL,
  `rev_text_id` int unsigned NOT NULL,
  `rev_comment` varbinary(767) NOT NULL,
  `rev_user` int unsigned NOT NULL DEFAULT '0',
  `rev_user_text` varbinary(255) NOT NULL DEFAULT '',
  `rev_timestamp` binary(14) NOT NULL DEFAULT '\0\0\0\0\0\0\0\0\0\0\0\0\0\0',
  `rev_minor_edit` tinyint unsigned NOT NULL DEFAULT '0',
  `rev_deleted` tinyint unsigned NOT NULL DEFAULT '0',
  `rev_len` int unsigned DEFAULT NULL,
  `rev_parent_id` int unsigned DEFAULT NULL,
  `rev_sha1` varbinary(32) NOT NULL DEFAULT '',
  `rev_content_model` varbinary(32) DEFAULT NULL,
  `rev_content_format` varbinary(64) DEFAULT NULL,
  PRIMARY KEY (`rev_id`),
  UNIQUE KEY `rev_page_id` (`rev_page`,`rev_id`),
  KEY `rev_timestamp` (`rev_timestamp`),
  KEY `page_timestamp` (`rev_page`,`rev_timestamp`),
  KEY `user_timestamp` (`rev_user`,`rev_timestamp`),
  KEY `usertext_timestamp` (`rev_user_text`,`rev_timestamp`),
  KEY `page_user_timestamp` (`rev_page`,`rev_user`,`rev_timestamp`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary MAX_ROWS=10000000 AVG_ROW_LENGTH=1024;)";

constexpr std::string_view kDdlSearchindex = R"(CREATE TABLE `searchindex` (
  `si_page` int unsigned NOT NULL,
  `si_title` varchar(255) NOT NULL DEFAULT '',
  `si_text` mediumtext NOT NULL,
  UNIQUE KEY `si_page` (`si_page`),
  FULLTEXT KEY `si_title` (`si_title`),
  FULLTEXT KEY `si_text` (`si_text`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb3;)";

constexpr std::string_view kDdlSiteStats = R"(CREATE TABLE `site_stats` (
  `ss_row_id` int unsigned NOT NULL,
  `ss_total_edits` bigint unsigned DEFAULT NULL,
  `ss_good_articles` bigint unsigned DEFAULT NULL,
  `ss_total_pages` bigint unsigned DEFAULT NULL,
  `ss_users` bigint unsigned DEFAULT NULL,
  `ss_active_users` bigint unsigned DEFAULT NULL,
  `ss_images` bigint unsigned DEFAULT NULL,
  PRIMARY KEY (`ss_row_id`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlSiteStatsLegacy = R"(CREATE TABLE `site_stats` (
  `ss_row_id` int unsigned NOT NULL,
  `ss_total_views` bigint unsigned DEFAULT '0',
  `ss_total_edits` bigint unsigned DEFAULT '0',
  `ss_good_articles` bigint unsigned DEFAULT '0',
  `ss_total_pages` bigint DEFAULT '-1',
  `ss_users` bigint DEFAULT '-1',
  `ss_active_users` bigint DEFAULT '-1',
  `ss_images` int DEFAULT '0',
  UNIQUE KEY `ss_row_id` (`ss_row_id`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlSlotRoles = R"(CREATE TABLE `slot_roles` (
  `role_id` int NOT NULL AUTO_INCREMENT,
  `role_name` varbinary(64) NOT NULL,
  PRIMARY KEY (`role_id`),
  UNIQUE KEY `role_name` (`role_name`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlSlots = R"(CREATE TABLE `slots` (
  `slot_revision_id` bigint unsigned NOT NULL,
  `slot_role_id` smallint unsigned NOT NULL,
  `slot_content_id` bigint unsigned NOT NULL,
  `slot_origin` bigint unsigned NOT NULL,
  PRIMARY KEY (`slot_revision_id`,`slot_role_id`),
  KEY `slot_revision_origin_role` (`slot_revision_id`,`slot_origin`,`slot_role_id`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlTemplatelinks = R"(CREATE TABLE `templatelinks` (
  `tl_from` int unsigned NOT NULL DEFAULT '0',
  `tl_target_id` bigint unsigned NOT NULL,
  `tl_from_namespace` int NOT NULL DEFAULT '0',
  PRIMARY KEY (`tl_from`,`tl_target_id`),
  KEY `tl_target_id` (`tl_target_id`,`tl_from`),
  KEY `tl_backlinks_namespace_target_id` (`tl_from_namespace`,`tl_target_id`,`tl_from`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlTemplatelinksLegacy = R"(CREATE TABLE `templatelinks` (
  `tl_from` int unsigned NOT NULL DEFAULT '0',
  `tl_namespace` int NOT NULL DEFAULT '0',
  `tl_title` varbinary(255) NOT NULL DEFAULT '',
  `tl_from_namespace` int NOT NULL DEFAULT '0',
  UNIQUE KEY `tl_from` (`tl_from`,`tl_namespace`,`tl_title`),
  KEY `tl_namespace` (`tl_namespace`,`tl_title`,`tl_from`),
  KEY `tl_backlinks_namespace` (`tl_from_namespace`,`tl_namespace`,`tl_title`,`tl_from`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlText = R"(CREATE TABLE `text` (
  `old_id` int unsigned NOT NULL AUTO_INCREMENT,
  `old_text` mediumblob NOT NULL,
  `old_flags` tinyblob NOT NULL,
  PRIMARY KEY (`old_id`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlTextLegacy = R"(CREATE TABLE `text` (
  `old_id` int unsigned NOT NULL AUTO_INCREMENT,
  `old_text` mediumblob NOT NULL,
  `old_flags` tinyblob NOT NULL,
  PRIMARY KEY (`old_id`)
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary MAX_ROWS=10000000 AVG_ROW_LENGTH=10240;)";

constexpr std::string_view kDdlUpdatelog = R"(CREATE TABLE `updatelog` (
  `ul_key` varbinary(255) NOT NULL,
  `ul_value` blob,
  PRIMARY KEY (`ul_key`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlUser = R"(CREATE TABLE `user` (
  `user_id` int unsigned NOT NULL AUTO_INCREMENT,
  `user_name` varbinary(255) NOT NULL DEFAULT '',
  `user_real_name` varbinary(255) NOT NULL DEFAULT '',
  `user_password` tinyblob NOT NULL,
  `user_newpassword` tinyblob NOT NULL,
  `user_newpass_time` binary(14) DEFAULT NULL,
  `user_email` tinyblob NOT NULL,
  `user_touched` binary(14) NOT NULL,
  `user_token` binary(32) NOT NULL DEFAULT '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0',
  `user_email_authenticated` binary(14) DEFAULT NULL,
  `user_email_token` binary(32) DEFAULT NULL,
  `user_email_token_expires` binary(14) DEFAULT NULL,
  `user_registration` binary(14) DEFAULT NULL,
  `user_editcount` int unsigned DEFAULT NULL,
  `user_password_expires` varbinary(14) DEFAULT NULL,
  PRIMARY KEY (`user_id`),
  UNIQUE KEY `user_name` (`user_name`),
  KEY `user_email_token` (`user_email_token`),
  KEY `user_email` (`user_email`(50))
) ENGINE=InnoDB@AI@ DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlUserGroups = R"(CREATE TABLE `user_groups` (
  `ug_user` int unsigned NOT NULL DEFAULT '0',
  `ug_group` varbinary(255) NOT NULL DEFAULT '',
  `ug_expiry` varbinary(14) DEFAULT NULL,
  PRIMARY KEY (`ug_user`,`ug_group`),
  KEY `ug_group` (`ug_group`),
  KEY `ug_expiry` (`ug_expiry`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlUserGroupsLegacy = R"(CREATE TABLE `user_groups` (
  `ug_user` int unsigned NOT NULL DEFAULT '0',
  `ug_group` varbinary(255) NOT NULL DEFAULT '',
  UNIQUE KEY `ug_user_group` (`ug_user`,`ug_group`),
  KEY `ug_group` (`ug_group`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlWatchlist = R"(CREATE TABLE `watchlist` (
  `wl_id` int unsigned NOT NULL AUTO_INCREMENT,
  `wl_user` int unsigned NOT NULL,
  `wl_namespace` int NOT NULL DEFAULT '0',
  `wl_title` varbinary(255) NOT NULL DEFAULT '',
  `wl_notificationtimestamp` varbinary(14) DEFAULT NULL,
  PRIMARY KEY (`wl_id`),
  UNIQUE KEY `wl_user` (`wl_user`,`wl_namespace`,`wl_title`),
  KEY `wl_namespace_title` (`wl_namespace`,`wl_title`),
  KEY `wl_user_notificationtimestamp` (`wl_user`,`wl_notificationtimestamp`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

constexpr std::string_view kDdlWatchlistLegacy = R"(CREATE TABLE `watchlist` (
  `wl_user` int unsigned NOT NULL,
  `wl_namespace` int NOT NULL DEFAULT '0',
  `wl_title` varbinary(255) NOT NULL DEFAULT '',
  `wl_notificationtimestamp` varbinary(14) DEFAULT NULL,
  UNIQUE KEY `wl_user` (`wl_user`,`wl_namespace`,`wl_title`),
  KEY `namespace_title` (`wl_namespace`,`wl_title`),
  KEY `wl_user_notificationtimestamp` (`wl_user`,`wl_notificationtimestamp`)
) ENGINE=InnoDB DEFAULT CHARSET=binary;)";

// Writes one table section as mysqldump does: banner, DROP TABLE, the DDL with @AI@ replaced, then
// the data block whose rows come from the member function rows. An auto_inc of 0 or 1 drops the
// AUTO_INCREMENT option, as for a table with no ids used.
void Gen::table(Out &out, std::string_view name, std::string_view ddl, u64 auto_inc,
                void (Gen::*rows)(Inserts &)) {
  // Counted for the stats file.
  ++tables_declared_;
  std::string s;
  s += "\n--\n-- Table structure for table `";
  s += name;
  s += "`\n--\n\nDROP TABLE IF EXISTS `";
  s += name;
  s += "`;\n/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
       "/*!50503 SET character_set_client = utf8mb4 */;\n";
  size_t at = ddl.find("@AI@");
  if (at == std::string_view::npos) {
    s += ddl;
  } else {
    s += ddl.substr(0, at);
    if (auto_inc > 1) {
      s += " AUTO_INCREMENT=";
      put_u64(s, auto_inc);
    }
    s += ddl.substr(at + 4);
  }
  s += "\n/*!40101 SET character_set_client = @saved_cs_client */;\n\n--\n-- Dumping data for "
       "table `";
  s += name;
  s += "`\n--\n\nLOCK TABLES `";
  s += name;
  s += "` WRITE;\n/*!40000 ALTER TABLE `";
  s += name;
  s += "` DISABLE KEYS */;\n";
  out.put(s);
  // Rows go through an Inserts that splits them into statements; finish closes the last one.
  Inserts w(out, name);
  (this->*rows)(w);
  w.finish();
  s = "/*!40000 ALTER TABLE `";
  s += name;
  s += "` ENABLE KEYS */;\nUNLOCK TABLES;\n";
  out.put(s);
}

void Gen::rows_actor(Inserts &w) {
  for (u32 a = 1; a < actors_.size(); ++a) {
    row_actor(row_, a);
    w.row(row_);
  }
}

void Gen::rows_category(Inserts &w) {
  // cat_id counts used categories from 1 in category-index order.
  u32 id = 0;
  for (u32 c = 0; c < ncats_; ++c) {
    if (!cats_[c].pages) continue;
    row_category(row_, ++id, c);
    w.row(row_);
  }
}

void Gen::rows_categorylinks(Inserts &w) {
  for (u32 p = 1; p <= P(); ++p) {
    // A deleted page loses its page, categorylinks, redirect and revision rows; its text rows
    // stay.
    if (deleted_later(p)) continue;
    PageAttr pa = page_attr(p);
    for (u32 i = 0; i < pa.ncat; ++i) {
      row_cl(row_, pa, i);
      w.row(row_);
    }
  }
}

void Gen::rows_comment(Inserts &w) {
  for (u32 c = 1; c <= ncomments_; ++c) {
    row_comment(row_, c);
    w.row(row_);
  }
}

void Gen::rows_content(Inserts &w) {
  for (u32 r = 1; r <= R(); ++r) {
    row_content(row_, r);
    w.row(row_);
  }
}

void Gen::rows_content_models(Inserts &w) {
  row_ = "(1,'wikitext')";
  w.row(row_);
}

void Gen::rows_interwiki(Inserts &w) {
  static constexpr std::string_view rows[] = {
      "('mediawikiwiki','https://www.mediawiki.org/wiki/$1','https://www.mediawiki.org/w/"
      "api.php','',0,0)",
      "('wikipedia','https://en.wikipedia.org/wiki/$1','https://en.wikipedia.org/w/"
      "api.php','',0,0)",
      "('wikt','https://en.wiktionary.org/wiki/$1','','',0,0)",
  };
  for (auto r : rows) {
    row_ = r;
    w.row(row_);
  }
}

// One log row: the account creation of user 1 by user 1, with an empty comment (id 1 in the
// current schema).
void Gen::rows_logging(Inserts &w) {
  // The account creation of user 1.
  row_ = "(1,'create','create',";
  put_ts14(row_, kBaseTime - 60);
  if (cfg_.legacy)
    row_ += ",1,'Admin',2,'Admin',0,'',";
  else
    row_ += ",1,2,'Admin',0,1,";
  row_ += "'a:1:{s:9:\\\"4::userid\\\";i:1;}',0)";
  w.row(row_);
}

void Gen::rows_objectcache(Inserts &w) {
  row_ =
      "('wikidb:messages:en:status','a:2:{s:4:\\\"text\\\";s:10:\\\"it\\'s\\\\done\\n\\\";s:3:"
      "\\\"nul\\\";s:1:\\\"\\0\\\";}',";
  // The expiry column's type differs between the schemas, and so does its spelling.
  row_ += cfg_.legacy ? "'2038-01-19 03:14:07')" : "'20380119031407','00000000000000000',NULL)";
  w.row(row_);
}

void Gen::rows_page(Inserts &w) {
  for (u32 p = 1; p <= P(); ++p) {
    if (deleted_later(p)) continue;
    row_page(row_, page_attr(p));
    w.row(row_);
  }
}

void Gen::rows_redirect(Inserts &w) {
  for (u32 p = 1; p <= P(); ++p) {
    if (deleted_later(p)) continue;
    PageAttr pa = page_attr(p);
    if (!pa.redirect) continue;
    row_redirect(row_, pa);
    w.row(row_);
  }
}

void Gen::rows_revision(Inserts &w) {
  for (u32 r = 1; r <= R(); ++r) {
    if (deleted_later(revs_[r].page)) continue;
    row_revision(row_, r);
    w.row(row_);
  }
}

void Gen::rows_searchindex(Inserts &w) {
  // At most the first three pages, as plan priced them.
  for (u32 p = 1; p <= std::min<u32>(P(), 3); ++p) {
    row_search(row_, page_attr(p));
    w.row(row_);
  }
}

void Gen::rows_site_stats(Inserts &w) {
  // Good articles are main-namespace pages that are not redirects; active users are a third of the
  // users plus one, capped at the total: 9 users give 4.
  u32 good = 0;
  for (u32 p = 1; p <= P(); ++p) {
    PageAttr pa = page_attr(p);
    good += pa.ns == 0 && !pa.redirect;
  }
  u32 nusers = static_cast<u32>(users_.size() - 1);
  row_ = "(1,";
  if (cfg_.legacy) row_ += "0,";
  put_u64(row_, R());
  row_ += ',';
  put_u64(row_, good);
  row_ += ',';
  put_u64(row_, P());
  row_ += ',';
  put_u64(row_, nusers);
  row_ += ',';
  put_u64(row_, std::min<u32>(nusers, 1 + nusers / 3));
  row_ += ",0)";
  w.row(row_);
}

void Gen::rows_slot_roles(Inserts &w) {
  row_ = "(1,'main')";
  w.row(row_);
}

void Gen::rows_slots(Inserts &w) {
  for (u32 r = 1; r <= R(); ++r) {
    row_slots(row_, r);
    w.row(row_);
  }
}

void Gen::rows_text(Inserts &w) {
  // k counts each page's revisions so far, so every page replays from k = 0 in revision order, as
  // revision_text requires.
  std::vector<u32> k(pages_.size(), 0);
  page_text_.clear();
  for (u32 r = 1; r <= R(); ++r) {
    const Rev &v = revs_[r];
    PageAttr pa = page_attr(v.page);
    revision_text(text_, pa, k[v.page]++, r);
    // The length must equal plan's; a mismatch means the text was not rebuilt identically, and the
    // program exits with status 3.
    if (text_.size() != v.len) {
      std::fprintf(stderr, "gen_dump: internal error: text of revision %u changed\n", r);
      std::exit(3);
    }
    row_text(row_, r, text_);
    w.row(row_);
  }
}

void Gen::rows_updatelog(Inserts &w) {
  static constexpr std::string_view rows[] = {
      "('filearchive-fa_major_mime-patch-fa_major_mime-chemical.sql',NULL)",
      "('image-img_major_mime-patch-img_major_mime-chemical.sql',NULL)",
      "('oldimage-oi_major_mime-patch-oi_major_mime-chemical.sql',NULL)",
      "('user_former_groups-ufg_group-patch-ufg_group-length-increase-255.sql',NULL)",
  };
  for (auto r : rows) {
    row_ = r;
    w.row(row_);
  }
}

void Gen::rows_user(Inserts &w) {
  for (u32 u = 1; u < users_.size(); ++u) {
    row_user(row_, u);
    w.row(row_);
  }
}

void Gen::rows_user_groups(Inserts &w) {
  static constexpr std::string_view cur[] = {"(1,'bureaucrat',NULL)", "(1,'interface-admin',NULL)",
                                             "(1,'sysop',NULL)"};
  static constexpr std::string_view old[] = {"(1,'bureaucrat')", "(1,'sysop')"};
  if (cfg_.legacy) {
    for (auto r : old) {
      row_ = r;
      w.row(row_);
    }
  } else {
    for (auto r : cur) {
      row_ = r;
      w.row(row_);
    }
  }
}

void Gen::emit(Out &out) {
  // Also called in size mode with a discarding Out before plan, to measure the tables with no
  // revisions.
  tables_declared_ = 0;
  out.put(kHeader);
  // Next AUTO_INCREMENT values: one past the last id.
  const u64 nr = R() + 1, np = P() + 1;
  const u64 nusers = users_.size();
  if (cfg_.legacy) {
    table(out, "archive", kDdlArchiveLegacy, 0, &Gen::rows_none);
    table(out, "category", kDdlCategory, used_categories() + 1, &Gen::rows_category);
    table(out, "categorylinks", kDdlCategorylinksLegacy, 0, &Gen::rows_categorylinks);
    table(out, "externallinks", kDdlExternallinksLegacy, 0, &Gen::rows_none);
    table(out, "interwiki", kDdlInterwiki, 0, &Gen::rows_interwiki);
    table(out, "logging", kDdlLoggingLegacy, 2, &Gen::rows_logging);
    table(out, "objectcache", kDdlObjectcacheLegacy, 0, &Gen::rows_objectcache);
    table(out, "page", kDdlPageLegacy, np, &Gen::rows_page);
    table(out, "page_props", kDdlPageProps, 0, &Gen::rows_none);
    table(out, "pagelinks", kDdlPagelinksLegacy, 0, &Gen::rows_none);
    table(out, "recentchanges", kDdlRecentchangesLegacy, 0, &Gen::rows_none);
    table(out, "redirect", kDdlRedirect, 0, &Gen::rows_redirect);
    table(out, "revision", kDdlRevisionLegacy, nr, &Gen::rows_revision);
    table(out, "searchindex", kDdlSearchindex, 0, &Gen::rows_searchindex);
    table(out, "site_stats", kDdlSiteStatsLegacy, 0, &Gen::rows_site_stats);
    table(out, "templatelinks", kDdlTemplatelinksLegacy, 0, &Gen::rows_none);
    table(out, "text", kDdlTextLegacy, nr, &Gen::rows_text);
    table(out, "updatelog", kDdlUpdatelog, 0, &Gen::rows_updatelog);
    table(out, "user", kDdlUser, nusers, &Gen::rows_user);
    table(out, "user_groups", kDdlUserGroupsLegacy, 0, &Gen::rows_user_groups);
    table(out, "watchlist", kDdlWatchlistLegacy, 0, &Gen::rows_none);
  } else {
    table(out, "actor", kDdlActor, actors_.size(), &Gen::rows_actor);
    table(out, "archive", kDdlArchive, 0, &Gen::rows_none);
    table(out, "category", kDdlCategory, used_categories() + 1, &Gen::rows_category);
    table(out, "categorylinks", kDdlCategorylinks, 0, &Gen::rows_categorylinks);
    table(out, "comment", kDdlComment, ncomments_ + 1, &Gen::rows_comment);
    table(out, "content", kDdlContent, nr, &Gen::rows_content);
    table(out, "content_models", kDdlContentModels, 2, &Gen::rows_content_models);
    table(out, "externallinks", kDdlExternallinks, 0, &Gen::rows_none);
    table(out, "interwiki", kDdlInterwiki, 0, &Gen::rows_interwiki);
    table(out, "logging", kDdlLogging, 2, &Gen::rows_logging);
    table(out, "objectcache", kDdlObjectcache, 0, &Gen::rows_objectcache);
    table(out, "page", kDdlPage, np, &Gen::rows_page);
    table(out, "page_props", kDdlPageProps, 0, &Gen::rows_none);
    table(out, "pagelinks", kDdlPagelinks, 0, &Gen::rows_none);
    table(out, "recentchanges", kDdlRecentchanges, 0, &Gen::rows_none);
    table(out, "redirect", kDdlRedirect, 0, &Gen::rows_redirect);
    table(out, "revision", kDdlRevision, nr, &Gen::rows_revision);
    table(out, "searchindex", kDdlSearchindex, 0, &Gen::rows_searchindex);
    table(out, "site_stats", kDdlSiteStats, 0, &Gen::rows_site_stats);
    table(out, "slot_roles", kDdlSlotRoles, 2, &Gen::rows_slot_roles);
    table(out, "slots", kDdlSlots, 0, &Gen::rows_slots);
    table(out, "templatelinks", kDdlTemplatelinks, 0, &Gen::rows_none);
    table(out, "text", kDdlText, nr, &Gen::rows_text);
    table(out, "updatelog", kDdlUpdatelog, 0, &Gen::rows_updatelog);
    table(out, "user", kDdlUser, nusers, &Gen::rows_user);
    table(out, "user_groups", kDdlUserGroups, 0, &Gen::rows_user_groups);
    table(out, "watchlist", kDdlWatchlist, 0, &Gen::rows_none);
  }
  // A --later-than dump moves the completion stamp in the footer three months on.
  if (cfg_.later_than == 0) {
    out.put(kFooter);
  } else {
    std::string footer(kFooter);
    footer.replace(footer.find("2024-03-01"), 10, "2024-06-01");
    out.put(footer);
  }
  out.flush();
}

// The same wiki as an XML export (format 0.11, as dumpBackup.php --full
// writes it): siteinfo, then each page with its revisions in id order.
void Gen::emit_xml(Out &out) {
  // The siteinfo lists namespace 0 and the six named namespaces ns_name knows.
  out.put(
      "<mediawiki xmlns=\"http://www.mediawiki.org/xml/export-0.11/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.mediawiki.org/xml/export-0.11/ "
      "http://www.mediawiki.org/xml/export-0.11.xsd\" version=\"0.11\" xml:lang=\"en\">\n"
      "  <siteinfo>\n    <sitename>Wiki</sitename>\n    <dbname>wikidb</dbname>\n"
      "    <base>http://localhost/index.php/Main_Page</base>\n"
      "    <generator>MediaWiki 1.39.0</generator>\n    <case>first-letter</case>\n"
      "    <namespaces>\n      <namespace key=\"0\" case=\"first-letter\" />\n");
  for (int ns : {1, 2, 4, 6, 10, 14}) {
    row_ = "      <namespace key=\"";
    put_i64(row_, ns);
    row_ += "\" case=\"first-letter\">";
    row_ += ns_name(ns);
    row_ += "</namespace>\n";
    out.put(row_);
  }
  out.put("    </namespaces>\n  </siteinfo>\n");

  // Revision ids per page in increasing order, so each page's texts replay in the order
  // revision_text needs.
  std::vector<std::vector<u32>> by_page(pages_.size());
  for (u32 r = 1; r <= R(); ++r) by_page[revs_[r].page].push_back(r);
  page_text_.clear();
  for (u32 p = 1; p <= P(); ++p) {
    const PageAttr pa = page_attr(p);
    if (deleted_later(p)) {
      u32 k = 0;  // keeps the page's running text as the SQL dump's
      for (u32 r : by_page[p]) revision_text(text_, pa, k++, r);
      continue;
    }
    row_ = "  <page>\n    <title>";
    tmp_.clear();
    if (pa.ns != 0) {
      tmp_ += ns_name(pa.ns);
      tmp_ += ':';
    }
    // Namespace prefix and spaces for underscores, as the export shows titles.
    for (char c : shown_title(pa)) tmp_ += c == '_' ? ' ' : c;
    put_xml(row_, tmp_);
    row_ += "</title>\n    <ns>";
    put_i64(row_, pa.ns);
    row_ += "</ns>\n    <id>";
    put_u64(row_, p);
    row_ += "</id>\n";
    out.put(row_);
    u32 k = 0;
    for (u32 r : by_page[p]) {
      const Rev &v = revs_[r];
      revision_text(text_, pa, k++, r);
      row_ = "    <revision>\n      <id>";
      put_u64(row_, r);
      row_ += "</id>\n";
      if (v.parent != 0) {
        row_ += "      <parentid>";
        put_u64(row_, v.parent);
        row_ += "</parentid>\n";
      }
      row_ += "      <timestamp>";
      put_ts_iso(row_, v.ts);
      row_ += "</timestamp>\n";
      // Bit 4 hides the contributor, bit 2 the comment and bit 1 the text; values 3 and 6 hide two
      // of them.
      const u32 hidden = hidden_later(r);
      actor_name(name_, v.actor);
      if (hidden & 4) {
        row_ += "      <contributor deleted=\"deleted\" />\n";
      } else {
        row_ += "      <contributor>\n";
      }
      if (hidden & 4) {
      } else if (actors_[v.actor].user != 0) {
        row_ += "        <username>";
        put_xml(row_, name_);
        row_ += "</username>\n        <id>";
        put_u64(row_, actors_[v.actor].user);
        row_ += "</id>\n";
      } else {
        row_ += "        <ip>";
        put_xml(row_, name_);
        row_ += "</ip>\n";
      }
      if (!(hidden & 4)) row_ += "      </contributor>\n";
      if (v.minor) row_ += "      <minor />\n";
      comment_text(tmp_, v.comment);
      // An empty summary writes no comment element.
      if (hidden & 2) {
        row_ += "      <comment deleted=\"deleted\" />\n";
      } else if (!tmp_.empty()) {
        row_ += "      <comment>";
        put_xml(row_, tmp_);
        row_ += "</comment>\n";
      }
      row_ += "      <origin>";
      put_u64(row_, r);
      row_ +=
          "</origin>\n      <model>wikitext</model>\n      <format>text/x-wiki</format>\n"
          "      <text bytes=\"";
      put_u64(row_, text_.size());
      row_ += "\" sha1=\"";
      row_.append(v.sha1, 31);
      // The sha1 attribute and element are written even when the text is hidden.
      if (hidden & 1) {
        row_ += "\" deleted=\"deleted\" />\n      <sha1>";
      } else {
        row_ += "\" xml:space=\"preserve\">";
        put_xml(row_, text_);
        row_ += "</text>\n      <sha1>";
      }
      row_.append(v.sha1, 31);
      row_ += "</sha1>\n    </revision>\n";
      out.put(row_);
    }
    out.put("  </page>\n");
  }
  out.put("</mediawiki>\n");
  out.flush();
}

// Counts are of planned rows, deleted pages included; slots, content, comment and actor are 0 in
// the legacy schema.
void Gen::write_stats(u64 bytes) const {
  const u64 r = R();
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  yyjson_mut_obj_add_str(doc, root, "schema", cfg_.legacy ? "legacy" : "current");
  yyjson_mut_obj_add_str(doc, root, "mix", cfg_.meta ? "meta" : "text");
  yyjson_mut_obj_add_uint(doc, root, "seed", cfg_.seed);
  yyjson_mut_obj_add_uint(doc, root, "bytes", bytes);
  yyjson_mut_obj_add_uint(doc, root, "tables_declared", tables_declared_);
  yyjson_mut_val *counts = yyjson_mut_obj_add_obj(doc, root, "counts");
  yyjson_mut_obj_add_uint(doc, counts, "page", P());
  yyjson_mut_obj_add_uint(doc, counts, "revision", r);
  yyjson_mut_obj_add_uint(doc, counts, "text", r);
  yyjson_mut_obj_add_uint(doc, counts, "slots", cfg_.legacy ? 0 : r);
  yyjson_mut_obj_add_uint(doc, counts, "content", cfg_.legacy ? 0 : r);
  yyjson_mut_obj_add_uint(doc, counts, "categorylinks", ncatlinks_);
  yyjson_mut_obj_add_uint(doc, counts, "category", used_categories());
  yyjson_mut_obj_add_uint(doc, counts, "redirect", nredirects_);
  yyjson_mut_obj_add_uint(doc, counts, "comment", cfg_.legacy ? 0u : ncomments_);
  yyjson_mut_obj_add_uint(doc, counts, "actor",
                          cfg_.legacy ? 0u : static_cast<u32>(actors_.size() - 1));
  yyjson_mut_obj_add_uint(doc, counts, "user", static_cast<u32>(users_.size() - 1));
  yyjson_write_err error{};
  const bool written =
      yyjson_mut_write_file(cfg_.stats.c_str(), doc, YYJSON_WRITE_PRETTY, nullptr, &error);
  yyjson_mut_doc_free(doc);
  if (!written) {
    std::fprintf(stderr, "gen_dump: cannot write %s: %s\n", cfg_.stats.c_str(),
                 error.msg != nullptr ? error.msg : "unknown error");
    std::exit(1);
  }
}

// ------------------------------------------------------------------ main ---

[[noreturn]] void usage(const char *msg) {
  if (msg) std::fprintf(stderr, "gen_dump: %s\n", msg);
  // Help goes to standard output with status 0, errors to standard error with status 2.
  std::fprintf(msg ? stderr : stdout,
               "usage: gen_dump (--size BYTES[K|M|G] | --revisions N) [--schema current|legacy]\n"
               "                [--mix text|meta] [--seed S] [--out FILE] [--stats FILE]\n"
               "                [--escape-tabs] [--evolve] [--pages N] [--new-pages PERMILLE]\n"
               "                [--format sql|xml] [--later-than N]\n");
  std::exit(msg ? 2 : 0);
}

bool parse_u64(const char *s, u64 &v) {
  // Rejects an empty string and any character after the number; from_chars also refuses signs and
  // spaces for an unsigned value.
  if (!*s) return false;
  auto r = std::from_chars(s, s + std::strlen(s), v);
  return r.ec == std::errc() && *r.ptr == 0;
}

// 1.5G: ip 1, frac 5, fdiv 10, mul 2^30, giving 2^30 + 5 * 2^30 / 10 = 1610612736.
bool parse_size(const char *s, u64 &v) {
  // Digits, optional fraction, optional K/M/G suffix (1024-based).
  u64 ip = 0, frac = 0, fdiv = 1;
  const char *p = s;
  if (!(*p >= '0' && *p <= '9')) return false;
  while (*p >= '0' && *p <= '9') {
    // Refuses integer parts past about 2^50 before they could overflow.
    if (ip > (u64(1) << 50)) return false;
    ip = ip * 10 + u64(*p++ - '0');
  }
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') {
      // Decimals past the ninth are read but ignored.
      if (fdiv < 1000000000ULL) {
        frac = frac * 10 + u64(*p - '0');
        fdiv *= 10;
      }
      ++p;
    }
  }
  u64 mul = 1;
  switch (*p) {
    case 'k':
    case 'K':
      mul = u64(1) << 10;
      ++p;
      break;
    case 'm':
    case 'M':
      mul = u64(1) << 20;
      ++p;
      break;
    case 'g':
    case 'G':
      mul = u64(1) << 30;
      ++p;
      break;
    default: break;
  }
  // An optional B after the number or suffix.
  if (*p == 'B' || *p == 'b') ++p;
  if (*p) return false;
  v = ip * mul + frac * mul / fdiv;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  Config cfg;
  bool have_size = false, have_revs = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&]() -> const char * {
      if (i + 1 >= argc) usage("missing value after option");
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      usage(nullptr);
    } else if (a == "--size") {
      if (!parse_size(value(), cfg.size)) usage("bad --size value");
      have_size = true;
    } else if (a == "--revisions") {
      if (!parse_u64(value(), cfg.revisions) || cfg.revisions > 0xFFFFFFF0ULL)
        usage("bad --revisions value");
      have_revs = true;
    } else if (a == "--schema") {
      std::string_view v = value();
      if (v == "current")
        cfg.legacy = false;
      else if (v == "legacy")
        cfg.legacy = true;
      else
        usage("--schema must be current or legacy");
    } else if (a == "--mix") {
      std::string_view v = value();
      if (v == "text")
        cfg.meta = false;
      else if (v == "meta")
        cfg.meta = true;
      else
        usage("--mix must be text or meta");
    } else if (a == "--seed") {
      if (!parse_u64(value(), cfg.seed)) usage("bad --seed value");
    } else if (a == "--out") {
      cfg.out = value();
    } else if (a == "--stats") {
      cfg.stats = value();
    } else if (a == "--escape-tabs") {
      cfg.esc_tabs = true;
    } else if (a == "--format") {
      std::string_view v = value();
      if (v == "sql")
        cfg.xml = false;
      else if (v == "xml")
        cfg.xml = true;
      else
        usage("--format must be sql or xml");
    } else if (a == "--evolve") {
      cfg.evolve = true;
    } else if (a == "--pages") {
      u64 n = 0;
      if (!parse_u64(value(), n) || n == 0 || n > 0xFFFFFFF0ULL) usage("bad --pages value");
      cfg.max_pages = static_cast<u32>(n);
    } else if (a == "--later-than") {
      if (!parse_u64(value(), cfg.later_than) || cfg.later_than == 0 ||
          cfg.later_than > 0xFFFFFFF0ULL)
        usage("bad --later-than value");
    } else if (a == "--new-pages") {
      u64 n = 0;
      if (!parse_u64(value(), n) || n == 0 || n > 1000) usage("bad --new-pages value (1..1000)");
      cfg.new_page_pm = static_cast<u32>(n);
    } else {
      usage("unknown argument");
    }
  }
  // Exactly one of the two must be given: the sizes are mutually exclusive ways to stop planning.
  if (have_size == have_revs) usage("give exactly one of --size and --revisions");
  if (cfg.evolve && cfg.meta) usage("--evolve needs --mix text");
  // --later-than needs a fixed revision count above it, as the earlier dump holds the first N
  // revisions of this one.
  if (cfg.later_than != 0 && (!have_revs || cfg.later_than >= cfg.revisions))
    usage("--later-than N needs --revisions greater than N");
  cfg.by_size = have_size;

  esc_init(cfg.esc_tabs);

  Gen gen(cfg);
  gen.plan_initial();
  u64 fixed = 0;
  // Measures the dump with no revisions: header, DDL and fixed rows, the base plan adds each
  // revision's cost to.
  if (cfg.by_size) {
    // Size of everything that does not grow with the revisions.
    Out counter(nullptr, true);
    gen.emit(counter);
    fixed = counter.bytes();
  }
  gen.plan(fixed);

  FILE *f = stdout;
  if (!cfg.out.empty()) {
    f = std::fopen(cfg.out.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "gen_dump: cannot open %s: %s\n", cfg.out.c_str(), std::strerror(errno));
      return 1;
    }
  }
  Out out(f, false);
  if (cfg.xml)
    gen.emit_xml(out);
  else
    gen.emit(out);
  // Flush and close errors, such as a full disk, are reported here; standard output is flushed but
  // not closed.
  if (std::fflush(f) != 0 || (f != stdout && std::fclose(f) != 0)) {
    std::fprintf(stderr, "gen_dump: write failed: %s\n", std::strerror(errno));
    return 1;
  }
  // The stats record the bytes actually written.
  if (!cfg.stats.empty()) gen.write_stats(out.bytes());
  return 0;
}
