#!/usr/bin/env bash
# Generates the large dumps with short texts and runs scale_bench over them:
# the two layouts side by side at 20,000 pages, the sharded layout at 50,000
# and 200,000 pages, and the reading peak of a 1.5-million-revision,
# 1-million-page dump. The figures in BENCHMARKS.md come from this script.
#   bench/run_scale_benchmarks.sh [BUILD_DIR] [DATA_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
data=${2:-/tmp/tessel-scale}
mkdir -p "$data"
cmake --build "$build" -j2 --target gen_dump scale_bench >/dev/null

gen() { [ -s "$data/$1" ] || "$build/bench/gen_dump" "${@:2}" --mix meta --out "$data/$1"; }
gen rev-100k.sql --revisions 100000 --pages 20000
gen rev-250k.sql --revisions 250000 --pages 50000
gen rev-1m.sql --revisions 1000000 --pages 200000
gen rev-1500k-pages-1m.sql --revisions 1500000 --pages 1000000 --new-pages 700

echo "== fast engine, 100,000 revisions over 20,000 pages, both layouts"
"$build/bench/scale_bench" flat "$data/rev-100k.sql" -- "$data/work"
"$build/bench/scale_bench" sharded "$data/rev-100k.sql" -- "$data/work"
echo "== fast engine, sharded, 250,000 over 50,000 and 1,000,000 over 200,000"
"$build/bench/scale_bench" sharded "$data/rev-250k.sql" "$data/rev-1m.sql" -- "$data/work"
echo "== reading 1,500,000 revisions over 1,000,000 pages (peak before git starts)"
"$build/bench/scale_bench" --read-only sharded "$data/rev-1500k-pages-1m.sql" -- "$data/work"
