#!/usr/bin/env bash
# Builds both targets and runs every test: the native unit tests plain and
# sanitized, the Windows unit tests under Wine, the end-to-end tests, the
# command-line checks and each fuzz target for a bounded time. Every skipped
# test is listed by name; the last line is "N passed, N failed, N skipped"; the
# exit status is non-zero when anything failed. A test program or artefact that
# is missing counts as a failure: a green run means the checks ran.
#
# Adding a step: put what it needs into `required` and call gtest (a GoogleTest
# program) or check (a command that passes or fails as a whole) below.
set -uo pipefail
case "${1:-}" in
  "") ;;
  -h|--help) echo "usage: scripts/test.sh   (SKIV_FUZZ_SECONDS=N: each fuzz target's time, default 30)"; exit 0 ;;
  *) echo "usage: scripts/test.sh" >&2; exit 2 ;;
esac
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fuzz_seconds=${SKIV_FUZZ_SECONDS:-30}

# What the steps below run; each must exist after the build.
required=(
  build/native/skivcrop
  build/native/tests/skiv_tests
  build/native/sanitized/tests/skiv_tests
  build/windows/skiv.exe
  build/windows/skivcrop.exe
  build/windows/tests/skiv_tests.exe
  build/windows/tests/skiv_e2e.exe
  build/windows/tests/skiv_e2e_hook.dll
  scripts/include-graph.sh
  scripts/check-format.sh
  scripts/check-resource-deps.sh
  scripts/check-readme-commands.sh
  tests/cli/skivcrop_test.sh
  tests/cli/skivcrop_batch_test.sh
  tests/cli/skivcrop_files_test.sh
  tests/cli/skivcrop_plugins_test.sh
  tests/dist/version_test.sh
  tests/dist/sse2_test.sh
  tests/data/pngsuite_golden.csv
  tests/data/plugin_golden.csv
)
# The program's own import plug-ins, beside the programs of each build.
for f in jpeg gif tiff webp; do
  required+=("build/native/skiv_$f.spi" "build/native/sanitized/skiv_$f.spi" "build/windows/skiv_$f.spi")
done
# Every fuzz target the sources define, each with its seeds.
fuzz_targets=()
for f in tests/fuzz/fuzz_*.cpp; do
  [ -e "$f" ] || continue
  name=$(basename "$f" .cpp)
  fuzz_targets+=("$name")
  required+=("build/native/sanitized/tests/$name" "tests/data/fuzz/${name#fuzz_}")
done

passed=0
failed=0
skipped=0
failures=()
skips=()
logs="$top/build/test-logs"

# dist.sh packs the download from the build just made and names it.
if ! bash scripts/build.sh all || ! dist_line=$(bash scripts/dist.sh --no-build); then
  echo "build failed"
  echo "0 passed, 1 failed, 0 skipped"
  exit 1
fi
rm -rf "$logs"; mkdir -p "$logs"
dist_zip=${dist_line%: * bytes}
required+=("$dist_zip" tests/dist/zip_test.sh build/windows/tests/skiv_waitwindow.exe)

fail() {  # name, message
  failed=$((failed + 1)); failures+=("$1"); echo "== $1: FAILED ($2)"
}

for f in "${required[@]}"; do
  [ -e "$f" ] || fail "missing:$f" "not there after the build"
done
# The PngSuite conformance test reads libpng's own reference files, which the
# set-up unpacks beside the build folders.
pngsuite=$(ls -d build/third_party/libpng1.6-*/contrib/pngsuite 2>/dev/null | head -1)
[ -n "$pngsuite" ] || fail "missing:pngsuite" "build/third_party/libpng1.6-*/contrib/pngsuite; run scripts/setup.sh"
((${#fuzz_targets[@]})) || fail "missing:fuzz-targets" "no tests/fuzz/fuzz_*.cpp"

. "$top/scripts/wine-env.sh"
dist_work=$(mktemp -d)
trap 'skiv_cleanup; rm -rf "$dist_work"' EXIT
# A private display for every Wine step, when there is none.
have_display=
skiv_start_xvfb && have_display=1
# The download is tried in a new prefix of its own, not the build's. Making one
# takes wineboot's time, so it is made now, beside the native steps.
dist_prefix_pid=
if [ -n "$have_display" ]; then
  (
    export WINEPREFIX="$dist_work/wine"
    start=$EPOCHREALTIME
    skiv_wine_prefix && awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f\n", b - a }' >"$dist_work/seconds"
  ) >"$logs/dist-prefix.log" 2>&1 &
  dist_prefix_pid=$!
fi

# Adds a GoogleTest run's counts and names its skipped tests; a run that ends
# without its summary (a crash, a time-out) counts as one failure more, and so
# does a run that ran nothing.
gtest() {  # name, limit, command...
  local name=$1 limit=$2; shift 2
  local log="$logs/$name.log"
  echo "== $name"
  timeout -k 10 "$limit" "$@" 2>&1 | tr -d '\r' >"$log"
  local rc=${PIPESTATUS[0]}
  local p f s
  p=$(grep -a -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1 | grep -o -E '[0-9]+' | head -1)
  f=$(grep -a -E '^\[  FAILED  \] [0-9]+ test' "$log" | tail -1 | grep -o -E '[0-9]+' | head -1)
  s=$(grep -a -E '^\[  SKIPPED \] [0-9]+ test' "$log" | tail -1 | grep -o -E '[0-9]+' | head -1)
  p=${p:-0}; f=${f:-0}; s=${s:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  if [ $((p + f + s)) -eq 0 ]; then f=1; fi
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
  echo "   $p passed, $f failed, $s skipped (exit $rc)"
  local t
  while IFS= read -r t; do
    skips+=("$name: $t")
  done < <(grep -a -E '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' "$log" | sed -E 's/^\[  SKIPPED \] ([^ ]+) .*/\1/')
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
    # What the check could not do in this build, as it says itself.
    grep -a '^not run here:' "$log" | sed 's/^/   /'
  else
    failed=$((failed + 1)); failures+=("$name"); echo "== $name: FAILED"; tail -30 "$log"
  fi
}

# A fuzz target for fuzz_seconds on a copy of its seeds; its statistics are
# kept in the log.
fuzz() {  # name
  local name=$1 bin="build/native/sanitized/tests/$1"
  local seeds="$top/tests/data/fuzz/${name#fuzz_}"
  [ -x "$bin" ] && [ -d "$seeds" ] || return 0  # already counted as missing
  local corpus
  corpus=$(mktemp -d)
  cp -r "$seeds/." "$corpus/"
  check "$name" timeout -k 10 $((fuzz_seconds + 60)) "$bin" -max_total_time="$fuzz_seconds" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$logs/$name-" "$corpus"
  rm -rf "$corpus"
}

# The include graph keeps to the layers (the arrows it prints are in the log).
check include-graph bash scripts/include-graph.sh
# Every C and C++ source is laid out as .clang-format says.
check format bash scripts/check-format.sh
# Every command README shows in a code block starts as written.
check readme-commands bash scripts/check-readme-commands.sh
# An incremental build rebuilds the resources when a file they read changes.
check resource-deps bash scripts/check-resource-deps.sh
# The executables' version resources come from the build's version alone.
check version-resources bash tests/dist/version_test.sh
# Both executables may use the address space above 2 GB.
large_address_aware() {
  local f head
  for f in build/windows/skiv.exe build/windows/skivcrop.exe; do
    # Read whole before the search: grep -q would end the pipe early.
    head=$(i686-w64-mingw32-objdump -p "$f") || return 1
    grep -q '^[[:space:]]*large address aware$' <<<"$head" || { echo "$f is not large-address-aware"; return 1; }
  done
}
check large-address-aware large_address_aware
# The Windows build and the libraries cross-built for it are compiled for SSE2,
# and libpng's SSE2 row filters are in it.
check sse2 bash tests/dist/sse2_test.sh

gtest native-unit 600 build/native/tests/skiv_tests
gtest native-sanitized 900 env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build/native/sanitized/tests/skiv_tests
# No byte a load or a save leaves undefined reaches a file (or a decision).
gtest native-valgrind-saves 900 valgrind -q --error-exitcode=99 --track-origins=yes build/native/tests/skiv_tests \
  --gtest_filter='Png*:Bmp*:Dib*:LoadPipeline*:BatchCropPath*'
[ -e tests/cli/skivcrop_test.sh ] && check skivcrop-native bash tests/cli/skivcrop_test.sh build/native/skivcrop
[ -e tests/cli/skivcrop_batch_test.sh ] && check skivcrop-batch-native bash tests/cli/skivcrop_batch_test.sh build/native/skivcrop
check skivcrop-files-native bash tests/cli/skivcrop_files_test.sh build/native/skivcrop
check skivcrop-plugins-native bash tests/cli/skivcrop_plugins_test.sh build/native/skivcrop
for name in "${fuzz_targets[@]}"; do fuzz "$name"; done

# Windows tests under Wine.
if [ -n "$have_display" ]; then
  skiv_wine_prefix && skiv_wine_server
  gtest windows-unit 900 env SKIV_SOURCE_DIR="$top" wine build/windows/tests/skiv_tests.exe
  [ -e build/windows/tests/skiv_e2e.exe ] && gtest windows-e2e 1200 wine build/windows/tests/skiv_e2e.exe
  [ -e tests/cli/skivcrop_test.sh ] && check skivcrop-windows bash tests/cli/skivcrop_test.sh "wine build/windows/skivcrop.exe"
  [ -e tests/cli/skivcrop_batch_test.sh ] &&
    check skivcrop-batch-windows bash tests/cli/skivcrop_batch_test.sh "wine build/windows/skivcrop.exe"
  wait "$dist_prefix_pid"
  if [ -s "$dist_work/seconds" ]; then
    check dist-zip bash tests/dist/zip_test.sh "$dist_zip" "$dist_work/wine"
    echo "   its new Wine prefix was made in $(cat "$dist_work/seconds") s, beside the steps before"
  else
    fail dist-zip "no new Wine prefix for the download; see $logs/dist-prefix.log"
  fi
  check skivcrop-files-windows bash tests/cli/skivcrop_files_test.sh "wine build/windows/skivcrop.exe"
  check skivcrop-plugins-windows bash tests/cli/skivcrop_plugins_test.sh "wine build/windows/skivcrop.exe"
else
  fail xvfb "no X server for the Windows tests"
fi

skiv_cleanup
rm -rf "$dist_work"
trap - EXIT
for t in "${skips[@]}"; do echo "skipped: $t"; done
if ((${#failures[@]})); then echo "failed: ${failures[*]}"; fi
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
