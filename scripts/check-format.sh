#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what clang-format makes of it
# (the rules are in .clang-format); names each such file with the first lines of
# the difference. `scripts/check-format.sh --fix` formats them in place instead.
set -uo pipefail
cd "$(dirname "$0")/.."
fix=
[ "${1:-}" = --fix ] && fix=1
bad=0
while IFS= read -r f; do
  [ -f "$f" ] || continue
  if [ -n "$fix" ]; then
    clang-format -i "$f"
  elif ! out=$(clang-format "$f" | diff -u "$f" - ); then
    echo "not formatted: $f"
    printf '%s\n' "$out" | sed -n '3,12p'
    bad=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.c' '*.cpp' '*.h')
[ "$bad" -eq 0 ] && [ -z "$fix" ] && echo "every source is formatted"
exit "$bad"
