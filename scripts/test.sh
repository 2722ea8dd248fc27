#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests. Warnings fail every
# build made here.
#
#   scripts/test.sh           the whole suite, as CI runs it: the tests as built
#                             for use; the Release build README's Installation
#                             makes, installed into a scratch prefix; the tests
#                             again under AddressSanitizer and
#                             UndefinedBehaviorSanitizer; the layout check,
#                             clang-tidy, and each fuzz target for a minute
#   scripts/test.sh --quick   one build (build/) and its unit tests, for the
#                             inner loop; add ctest's -L LABEL to run one unit:
#                             scripts/test.sh --quick -L mw_plan
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
if [[ ${1:-} == --quick ]]; then
  quick=true
  shift
fi

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DTESSEL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

run_suite() {
  local dir=$1
  shift
  build "$dir" "$@"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

if $quick; then
  build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  exec ctest --test-dir build --output-on-failure -j"$jobs" "$@"
fi

echo "== release build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
echo "== README's Installation: a Release build, installed into a scratch prefix"
# The other stages build and run the tests and benchmarks; this one checks
# what a user builds and installs.
build build-install -DCMAKE_BUILD_TYPE=Release -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build-install --prefix "$prefix" >/dev/null
"$prefix/bin/tessel" --version
"$prefix/bin/tessel" inspect samples/smallwiki.sql >/dev/null
test -f "$prefix/include/tessel.h" && ls "$prefix"/lib*/libtessel.so >/dev/null
echo "installed into a scratch prefix: tool, library and header in place"
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESSEL_SANITIZE=ON
echo "== clang-format"
scripts/format.sh
echo "== clang-tidy"
scripts/tidy.sh build
echo "== fuzzing, ${TESSEL_FUZZ_SECONDS:-60}s a target"
scripts/fuzz.sh "${TESSEL_FUZZ_SECONDS:-60}"
