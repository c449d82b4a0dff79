#!/usr/bin/env bash
# The Windows build needs a processor with SSE2 and uses it: every C and C++
# file of the build folder (programs, own plug-ins, unit and end-to-end tests,
# GoogleTest, test plug-ins) is compiled with -msse2 -mfpmath=sse; no object of
# it, nor of the libraries cross-built for it (build/third_party/*-win32),
# computes with the x87 unit (doubles are multiplied, divided, subtracted and
# compared in SSE registers: an x87 instruction doing that means a file
# compiled without them); and libpng's SSE2 row filters are in its archive and
# called by its reader.
#   tests/dist/sse2_test.sh [BUILD_DIR [THIRD_PARTY_DIR]]
# (default build/windows and build/third_party)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/windows}
third=${2:-$top/build/third_party}
libpng=$third/libpng-win32/lib/libpng16.a
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
for f in "$build/compile_commands.json" "$libpng"; do
  [ -f "$f" ] || { echo "FAIL: $f is missing"; exit 1; }
done

# 1. The flags of every compilation: the build folder's and each library's.
lists=("$build/compile_commands.json")
for d in "$third"/*-win32; do
  [ -d "$d/lib" ] || continue
  lists+=("$d-build/compile_commands.json")
  [ -f "$d-build/compile_commands.json" ] || fail "${d#"$top"/}-build/compile_commands.json is missing"
done
if ! python3 - "${lists[@]}" <<'EOF'; then
import json, os, shlex, sys
def sse2(words):
    # The last flag of each kind holds; -mno-sse takes SSE2 away as well.
    fpmath = [w for w in words if w.startswith("-mfpmath=")]
    sse = [w for w in words if w in ("-msse2", "-mno-sse2", "-mno-sse")]
    return fpmath[-1:] == ["-mfpmath=sse"] and sse[-1:] == ["-msse2"]
failed = False
for path in sys.argv[1:]:
    if not os.path.exists(path):
        continue
    entries = [e for e in json.load(open(path)) if e["file"].endswith((".c", ".cc", ".cpp", ".cxx"))]
    bad = [e["file"] for e in entries if not sse2(shlex.split(e["command"]))]
    for f in bad[:10]:
        print(f"FAIL: {f} is compiled without -msse2 -mfpmath=sse, or with a later flag undoing them")
    print(f"{path}: {len(entries) - len(bad)} of {len(entries)} files compiled with -msse2 -mfpmath=sse")
    failed = failed or bool(bad) or not entries
sys.exit(1 if failed else 0)
EOF
  fails=$((fails + 1))
fi

# 2. What the objects hold. Some x87 code stays with SSE arithmetic: a double
# is returned in st(0) on this target, and no SSE2 instruction of 32-bit code
# converts 64-bit integers, so a uint64 becomes a double through fild and an
# fadd of 2^64, and a double an int64 through fistp under a changed rounding
# mode. Multiplying, dividing, subtracting, comparing and the like on the x87
# stack are what only x87 arithmetic does.
x87='^f(i?(sub|mul|div)|sqrt|prem|rndint|scale|sin|cos|ptan|patan|2xm1|yl2x|xtract|i?com|ucom|tst)'
mapfile -t objects < <(find "$build" -path '*/CMakeFiles/[0-9]*' -prune -o -name '*.obj' -print | sort)
((${#objects[@]})) || fail "no objects under $build"
mapfile -t archives < <(find "$third" -path '*-win32/lib/*.a' -type f | sort)
report=$(for o in "${objects[@]}" "${archives[@]}"; do
  i686-w64-mingw32-objdump -d -C --no-show-raw-insn "$o" | awk -F'\t' -v obj="${o#"$top"/}" -v x87="$x87" '
    /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ /, "", fn) }
    NF >= 2 {
      split($2, w, " ")
      if (w[1] ~ x87 && bad++ < 3) print "x87 " obj " " fn ": " w[1]
      if ($2 ~ /%xmm/) sse++
    }
    END { print "xmm " sse + 0 }'
done)
grep '^x87 ' <<<"$report" | head -20 | sed 's/^x87 /FAIL: x87 arithmetic in /'
grep -q '^x87 ' <<<"$report" && fail "objects compute with the x87 unit"
xmm=$(awk '$1 == "xmm" { n += $2 } END { print n + 0 }' <<<"$report")
echo "${#objects[@]} objects and ${#archives[@]} libraries (${archives[*]#"$third"/}): $xmm instructions on SSE registers"
[ "$xmm" -gt 0 ] || fail "no instruction of the build uses an SSE register"

# 3. libpng's SSE2 filters: defined, and called from its row reader.
symbols=$(i686-w64-mingw32-nm -A "$libpng") || fail "nm $libpng"
for f in png_init_filter_functions_sse2 png_read_filter_row_sub3_sse2 png_read_filter_row_avg3_sse2 \
  png_read_filter_row_paeth3_sse2 png_read_filter_row_sub4_sse2 png_read_filter_row_avg4_sse2 \
  png_read_filter_row_paeth4_sse2; do
  grep -q " T _$f\$" <<<"$symbols" || fail "libpng has no $f"
done
grep -q ':pngrutil\.c\.obj: *U _png_init_filter_functions_sse2$' <<<"$symbols" ||
  fail "libpng's reader (pngrutil) does not call png_init_filter_functions_sse2"

if [ "$fails" -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all checks passed"
