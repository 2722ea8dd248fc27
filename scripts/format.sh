#!/usr/bin/env bash
# Checks or fixes the layout of the C and C++ sources against .clang-format.
#
#   scripts/format.sh           list the files whose layout differs; fails if any
#   scripts/format.sh --fix     rewrite them in place
#   scripts/format.sh [--fix] FILE...   only these files
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
if [[ ${1:-} == --fix ]]; then
  fix=true
  shift
fi
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  mapfile -t files < <(git ls-files '*.c' '*.cc' '*.h')
fi

if $fix; then
  clang-format -i "${files[@]}"
  exit 0
fi
flagged=0
for f in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    flagged=$((flagged + 1))
  fi
done
if [[ $flagged -ne 0 ]]; then
  echo "format: $flagged of ${#files[@]} files differ from .clang-format (scripts/format.sh --fix)" >&2
  exit 1
fi
echo "format: all ${#files[@]} files follow .clang-format"
