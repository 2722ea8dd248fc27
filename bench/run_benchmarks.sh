#!/usr/bin/env bash
# Generates the benchmark dumps and runs the benchmarks; the figures in
# BENCHMARKS.md come from this script's output.
#   bench/run_benchmarks.sh [BUILD_DIR] [DATA_DIR] [inspect|import|engines|library|xml|all] [PREVIOUS_LIBRARY]
# PREVIOUS_LIBRARY, for the library section, is libtessel.so built from
# bf248b7, the last commit whose library imported through the command
# engine:
#   git worktree add ../base bf248b7
#   cmake -S ../base -B ../base/build -DTESSEL_BUILD_TESTS=OFF
#   cmake --build ../base/build -j2 --target tessel   # ../base/build/libtessel.so
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
data=${2:-/tmp/tessel-bench}
what=${3:-all}
previous=${4:-}
mkdir -p "$data"
cmake --build "$build" -j"$(nproc)" --target gen_dump inspect_bench import_bench \
  engine_bench library_bench tessel xml_bench >/dev/null

gen() { [ -s "$data/$1" ] || "$build/bench/gen_dump" "${@:2}" --out "$data/$1"; }
section() { [ "$what" = all ] || [ "$what" = "$1" ]; }

if section inspect; then
  gen text-1g.sql --size 1.1G --mix text
  gen meta-1g.sql --size 1.1G --mix meta
  gen text-legacy-1g.sql --size 1.1G --mix text --schema legacy
  [ -s "$data/text-1g.sql.gz" ] || gzip -6 -k -c "$data/text-1g.sql" > "$data/text-1g.sql.gz"
  echo "== inspection, beside wc -l over the same file (best of 3, interleaved)"
  "$build/bench/inspect_bench" --runs 3 --baseline wc "$data/text-1g.sql" \
    "$data/meta-1g.sql" "$data/text-legacy-1g.sql"
  echo "== inspection of a gzip-compressed dump, beside zcat over the same file"
  "$build/bench/inspect_bench" --runs 3 --baseline zcat "$data/text-1g.sql.gz"
fi
if section import; then
  for n in 1000 4000 16000; do gen "rev-$n.sql" --revisions "$n" --mix text; done
  echo "== import, beside as many plain git add + git commit pairs"
  for n in 1000 4000 16000; do
    "$build/bench/import_bench" "$data/rev-$n.sql" "$data/import-$n"
  done
fi
if section engines; then
  for n in 10000 100000; do
    gen "evolve-$n.sql" --revisions "$n" --mix text --evolve --pages 2000
  done
  echo "== import engines: command, fast, and git fast-import alone on the same stream"
  "$build/bench/engine_bench" "$data/engines" "$data/evolve-10000.sql" \
    "$data/evolve-100000.sql"
fi
if section library; then
  if [ -z "$previous" ]; then
    [ "$what" = all ] || { echo "library: give the previous libtessel.so as the 4th argument" >&2; exit 2; }
    echo "== library: skipped, no previous libtessel.so given" >&2
  else
    gen evolve-10000.sql --revisions 10000 --mix text --evolve --pages 2000
    echo "== the library's import beside the previous library's and git fast-import alone"
    "$build/bench/library_bench" --runs 5 --previous-runs 2 "$build/libtessel.so" "$previous" \
      "$data/library" "$data/evolve-10000.sql"
  fi
fi
if section xml; then
  command -v xmlwf >/dev/null || { echo "xmlwf not found (Debian package expat)" >&2; exit 1; }
  gen text-400m.xml --size 400M --mix text --format xml
  echo "== inspection of an XML export, beside xmlwf over the same file (best of 3, interleaved)"
  "$build/bench/xml_bench" inspect --runs 3 "$data/text-400m.xml"
  gen rev-60000.sql --revisions 60000 --mix text
  gen rev-60000.xml --revisions 60000 --mix text --format xml
  echo "== reading phase of an import: SQL dump and XML export of one wiki (best of 3)"
  "$build/bench/xml_bench" import --runs 3 "$data/rev-60000.sql" "$data/rev-60000.xml" \
    "$data/xml-import"
fi
