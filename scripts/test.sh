#!/usr/bin/env bash
# Builds both targets and runs every test: the native unit tests plain and
# sanitized, the Windows unit tests under Wine, the end-to-end tests, the
# command-line checks and each fuzz target for a bounded time. The last line is
# "N passed, N failed"; the exit status is non-zero when anything failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fuzz_seconds=${SKIV_FUZZ_SECONDS:-30}

passed=0
failed=0
failures=()
logs="$top/build/test-logs"

if ! bash scripts/build.sh all; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
rm -rf "$logs"; mkdir -p "$logs"

. "$top/scripts/wine-env.sh"
trap skiv_cleanup EXIT

# Adds a GoogleTest run's counts; a run that ends without its summary (a crash,
# a time-out) counts as one failure more.
gtest() {  # name, limit, command...
  local name=$1 limit=$2; shift 2
  local log="$logs/$name.log"
  echo "== $name"
  timeout -k 10 "$limit" "$@" >"$log" 2>&1
  local rc=$?
  local p f
  p=$(grep -a -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1 | grep -o -E '[0-9]+' | head -1)
  f=$(grep -a -E '^\[  FAILED  \] [0-9]+ test' "$log" | tail -1 | grep -o -E '[0-9]+' | head -1)
  p=${p:-0}; f=${f:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  passed=$((passed + p)); failed=$((failed + f))
  echo "   $p passed, $f failed (exit $rc)"
  if [ "$f" -ne 0 ]; then
    failures+=("$name")
    grep -a -E '^\[  FAILED  \]|Failure|error:|ERROR|Sanitizer' "$log" | head -40
  fi
}

# One check that passes or fails as a whole.
check() {  # name, command...
  local name=$1; shift
  local log="$logs/$name.log"
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1)); echo "== $name: passed"
  else
    failed=$((failed + 1)); failures+=("$name"); echo "== $name: FAILED"; tail -30 "$log"
  fi
}

# The include graph keeps to the layers (the arrows it prints are in the log).
check include-graph bash scripts/include-graph.sh

gtest native-unit 600 build/native/tests/skiv_tests
gtest native-sanitized 900 env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build/native/sanitized/tests/skiv_tests

if [ -x tests/cli/skivcrop_test.sh ]; then
  check skivcrop-native bash tests/cli/skivcrop_test.sh build/native/skivcrop
fi

for f in build/native/sanitized/tests/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  seeds="$top/tests/data/fuzz/${name#fuzz_}"
  corpus=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds/." "$corpus/"
  check "$name" timeout -k 10 $((fuzz_seconds + 60)) "$f" -max_total_time="$fuzz_seconds" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$logs/$name-" "$corpus"
  rm -rf "$corpus"
done

# Windows tests under Wine, on a private display when there is none.
if skiv_start_xvfb; then
  skiv_wine_prefix
  gtest windows-unit 900 env SKIV_SOURCE_DIR="$top" wine build/windows/tests/skiv_tests.exe
  if [ -f build/windows/tests/skiv_e2e.exe ]; then
    gtest windows-e2e 1200 wine build/windows/tests/skiv_e2e.exe
  fi
  if [ -x tests/cli/skivcrop_test.sh ]; then
    check skivcrop-windows bash tests/cli/skivcrop_test.sh "wine build/windows/skivcrop.exe"
  fi
else
  failed=$((failed + 1)); failures+=("xvfb")
fi

skiv_cleanup
trap - EXIT
if ((${#failures[@]})); then echo "failed: ${failures[*]}"; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
