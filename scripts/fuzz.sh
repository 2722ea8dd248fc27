#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (coverage, AddressSanitizer,
# UndefinedBehaviorSanitizer, LeakSanitizer) and runs each for a bounded
# time from the seed corpus: the bundled sample, the test fixtures and the
# cuts of real dumps in fuzz/seeds.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target, 60 unless given; TARGET any of inspect, import,
# conversions, xml (all unless given). The corpus grows in
# ${TESSEL_FUZZ_CORPUS:-build-fuzz/corpus}, so a later run goes on from
# where the last one stopped; a finding is written to build-fuzz/findings
# and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(inspect import conversions xml)
jobs=$(nproc 2>/dev/null || echo 2)
corpus_root=${TESSEL_FUZZ_CORPUS:-build-fuzz/corpus}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSEL_FUZZ=ON -DTESSEL_BUILD_TESTS=OFF -DTESSEL_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]/%/_fuzzer}"

seed() {
  local target=$1 dir=$2
  case $target in
    inspect|import)
      cp samples/*.sql tests/fixtures/*.sql tests/fixtures/xml/*.xml fuzz/seeds/* "$dir"/ ;;
    xml)
      cp tests/fixtures/xml/*.xml fuzz/seeds/*.xml "$dir"/ ;;
    conversions)
      printf 'Main Page\0.wiki\00020240101000000\0Fix typo\n' >"$dir"/main_page
      printf 'Talk:../.git/x\0.txt\0002024-01-01 00:00:00\0' >"$dir"/talk_dotdot ;;
  esac
}

mkdir -p build-fuzz/findings
status=0
for target in "${targets[@]}"; do
  dict=fuzz/mysqldump.dict
  [[ $target == xml ]] && dict=fuzz/xml_export.dict
  corpus=$corpus_root/$target
  if [[ ! -d $corpus ]]; then
    mkdir -p "$corpus"
    seed "$target" "$corpus"
  fi
  echo "== fuzzing $target for ${seconds}s"
  if ! build-fuzz/fuzz/"${target}"_fuzzer -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 -dict="$dict" \
      -artifact_prefix=build-fuzz/findings/"$target"- "$corpus" \
      >build-fuzz/"$target".log 2>&1; then
    echo "fuzz: $target found a fault; see build-fuzz/$target.log and build-fuzz/findings" >&2
    grep -E 'ERROR|SUMMARY|fuzz property broken' build-fuzz/"$target".log >&2 || true
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' build-fuzz/"$target".log || true
  fi
done
exit $status
