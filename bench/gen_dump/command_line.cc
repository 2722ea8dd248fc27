/*
 * Turns gen_dump's arguments into a Config in one pass over argv: each option sets a field or
 * takes the next argument as its value, numbers go through parse_u64 or parse_size, and any
 * rejected value ends the program through usage. Rules that tie options together are checked after
 * the loop, so option order does not matter, and an option given twice keeps its last value.
 */
#include "command_line.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "int_types.h"

namespace gen_dump {
namespace {

// With a message, the usage goes to stderr and the exit status is 2; without one (help), it goes
// to stdout with status 0.
[[noreturn]] void usage(const char *msg) {
  if (msg) std::fprintf(stderr, "gen_dump: %s\n", msg);
  std::fprintf(msg ? stderr : stdout,
               "usage: gen_dump (--size BYTES[K|M|G] | --revisions N) [--schema current|legacy]\n"
               "                [--mix text|meta] [--seed S] [--out FILE] [--stats FILE]\n"
               "                [--escape-tabs] [--evolve] [--pages N] [--new-pages PERMILLE]\n"
               "                [--format sql|xml] [--later-than N]\n");
  std::exit(msg ? 2 : 0);
}

// Only decimal digits filling the whole string pass: empty input, a sign, trailing characters or a
// value past 2^64-1 all fail.
bool parse_u64(const char *s, u64 &v) {
  if (!*s) return false;
  auto r = std::from_chars(s, s + std::strlen(s), v);
  return r.ec == std::errc() && *r.ptr == 0;
}

bool parse_size(const char *s, u64 &v) {
  // Digits, optional fraction, optional K/M/G suffix (1024-based).
  u64 ip = 0, frac = 0, fdiv = 1;
  const char *p = s;
  // A leading digit is required, so ".5" fails while "1." is taken as 1.
  if (!(*p >= '0' && *p <= '9')) return false;
  while (*p >= '0' && *p <= '9') {
    if (ip > (u64(1) << 50)) return false;
    ip = ip * 10 + u64(*p++ - '0');
  }
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') {
      // Only the first nine fraction digits count; later ones are skipped.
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
  if (*p == 'B' || *p == 'b') ++p;
  if (*p) return false;
  // Example: "1.5G" gives ip 1, frac 5, fdiv 10 and mul 2^30, so v = 1073741824 + 536870912 =
  // 1610612736. Without a suffix the fraction is truncated away, so "1.5" gives 1.
  v = ip * mul + frac * mul / fdiv;
  return true;
}

}  // namespace

Config parse_command_line(int argc, char **argv) {
  Config cfg;
  bool have_size = false, have_revs = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Consumes the next argument as this option's value and moves i past it, so the loop does not
    // read it as an option.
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
      // The check above keeps n at or below 0xFFFFFFF0, so the cast to u32 loses nothing.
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
  // This one test rejects both giving neither option and giving both.
  if (have_size == have_revs) usage("give exactly one of --size and --revisions");
  if (cfg.evolve && cfg.meta) usage("--evolve needs --mix text");
  // Example: --revisions 100 --later-than 100 fails, as does --later-than with --size, while
  // --revisions 101 --later-than 100 passes.
  if (cfg.later_than != 0 && (!have_revs || cfg.later_than >= cfg.revisions))
    usage("--later-than N needs --revisions greater than N");
  cfg.by_size = have_size;
  return cfg;
}

}  // namespace gen_dump
