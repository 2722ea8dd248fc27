#!/usr/bin/env bash
# Generates an earlier and a later dump of one wiki (the later one: 1,000
# more revisions, and pages renamed, deleted and revisions hidden since, see
# gen_dump --later-than) and runs update_bench over them: the update beside
# a fresh import of the later dump. The figures in BENCHMARKS.md come from
# this script.
#   bench/run_update_benchmarks.sh [BUILD_DIR] [DATA_DIR] [REVISIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
data=${2:-/tmp/tessel-update}
shift $(( $# < 2 ? $# : 2 ))
sizes=("${@:-100000 1000000}")
mkdir -p "$data"
cmake --build "$build" -j2 --target gen_dump update_bench >/dev/null

for n in ${sizes[@]}; do
  pages=$(( n / 5 ))
  later=$(( n + 1000 ))
  early_dump="$data/rev-$n.sql"
  later_dump="$data/rev-$n-later.sql"
  [ -s "$early_dump" ] || "$build/bench/gen_dump" --revisions "$n" --pages "$pages" --mix meta --out "$early_dump"
  [ -s "$later_dump" ] || "$build/bench/gen_dump" --revisions "$later" --later-than "$n" --pages "$pages" --mix meta --out "$later_dump"
  echo "== $n revisions over $pages pages, then 1,000 more"
  "$build/bench/update_bench" "$early_dump" "$later_dump" -- "$data/work"
done
