#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every source file of
# src/ and tools/, with the compile commands of a build directory, and
# fails on any finding.
#
#   scripts/tidy.sh [BUILD_DIR]     (default: build-tidy, configured here)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-tidy}
jobs=$(nproc 2>/dev/null || echo 2)
if [[ ! -f $build/compile_commands.json ]]; then
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTESSEL_BUILD_TESTS=OFF >/dev/null
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# The compile commands are GCC's; a GCC-only warning option among them is
# no finding of clang's.
find src tools -name '*.cc' -print0 | sort -z |
  xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet \
    --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]] || grep -q 'warning:\|error:' "$log"; then
  grep -E -A3 'warning:|error:' "$log" >&2 || cat "$log" >&2
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: no findings"
