// gen_dump: deterministic generator of synthetic MediaWiki dumps for the
// benchmarks and tests, as a database dump in the format `mysqldump` writes
// or as an XML export (options: command_line.h). Identical arguments give
// byte-identical output.
//
// The parts: wiki_history plans the wiki (pages, revisions, users) from the
// seed, revision_texts makes its texts, later_dump tells what changed since
// an earlier dump of it, and sql_writer or xml_writer writes it;
// sql_size_meter tells the planning how large the SQL dump grows, for --size.
//
// Build: g++ -O2 -std=c++20 -o gen_dump bench/gen_dump/*.cc -lcrypto -lz -lyyjson

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "dump_output.h"
#include "later_dump.h"
#include "sql_rows.h"
#include "sql_size_meter.h"
#include "sql_writer.h"
#include "stats.h"
#include "wiki_history.h"
#include "xml_writer.h"

namespace gen_dump {
namespace {

int run(int argc, char **argv) {
  const Config cfg = parse_command_line(argc, argv);

  WikiHistory wiki(cfg);
  LaterDump later(wiki);
  SqlRows rows(wiki, later);
  SqlDumpWriter sql(wiki, later, rows);
  wiki.start();
  u64 fixed = 0;
  if (cfg.by_size) {
    // Size of everything that does not grow with the revisions (with --format
    // xml too: the size aimed at is the SQL dump's).
    DumpOutput counter(nullptr, true);
    sql.write(counter);
    fixed = counter.bytes();
  }
  SqlSizeMeter meter(rows, cfg.legacy);  // asked in every mode, heeded with --size only
  wiki.grow(fixed, meter);

  FILE *f = stdout;
  if (!cfg.out.empty()) {
    f = std::fopen(cfg.out.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "gen_dump: cannot open %s: %s\n", cfg.out.c_str(), std::strerror(errno));
      return 1;
    }
  }
  DumpOutput out(f, false);
  if (cfg.xml)
    XmlExportWriter(wiki, later).write(out);
  else
    sql.write(out);
  if (std::fflush(f) != 0 || (f != stdout && std::fclose(f) != 0)) {
    std::fprintf(stderr, "gen_dump: write failed: %s\n", std::strerror(errno));
    return 1;
  }
  if (!cfg.stats.empty()) write_stats(wiki, sql.tables_declared(), out.bytes());
  return 0;
}

}  // namespace
}  // namespace gen_dump

int main(int argc, char **argv) { return gen_dump::run(argc, argv); }
