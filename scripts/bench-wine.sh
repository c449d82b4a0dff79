#!/usr/bin/env bash
# skivcrop.exe under Wine beside the native skivcrop, everything on one processor
# (taskset, the Wine server too): the 2000 x 1500 PNG crop of a 4000 x 3000 photo
# (scripts/bench.sh's first case) and skivcrop --batch --jobs 1 over 200
# screenshot-like 1920 x 1080 PNGs cropped to 960 x 540 (scripts/bench-batch.sh's
# png case), with the same generators, and the start of skivcrop.exe --help alone
# (what Wine adds to every process). Every output is compared byte for byte with
# the native one's. Results: build/bench/wine.md and build/bench/wine-*.json, with
# each time as a ratio to the native one's, wall and processor time (user + sys:
# the steadier of the two where other work shares the processor).
#
# Usage: scripts/bench-wine.sh [--runs N] [--warmup N] [--files N] [--cpu N] [--baseline SKIVCROP.EXE]
#   --cpu N       the processor everything runs on (default 0)
#   --baseline F  times the skivcrop.exe F (another commit's build) beside this one.
# Installs hyperfine when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build/bench"
runs=5
warmup=1
files=200
cpu=0
baseline=
usage="usage: scripts/bench-wine.sh [--runs N] [--warmup N] [--files N] [--cpu N] [--baseline SKIVCROP.EXE]"
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "$usage" >&2; exit 64 ;;
  esac
done

bash "$top/scripts/build.sh" native
bash "$top/scripts/build.sh" windows
skivcrop="$top/build/native/skivcrop"
exe="$top/build/windows/skivcrop.exe"
if ! dpkg-query -W -f='${Status}' hyperfine 2>/dev/null | grep -q 'install ok installed'; then
  echo "bench-wine: installing hyperfine"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends hyperfine >/dev/null
fi
mkdir -p "$out"
peers="$top/tests/bench/peers"
for t in mkphoto mkscreen; do
  if [ ! -x "$out/$t" ] || [ "$peers/$t.cpp" -nt "$out/$t" ]; then
    g++ -O2 -std=c++17 -o "$out/$t" "$peers/$t.cpp"
  fi
done

. "$top/scripts/wine-env.sh"
# Under the build folder: the shared temporary folder may be cleared by others.
work="$out/wine-work"
rm -rf "$work"; mkdir -p "$work"
trap 'skiv_cleanup; rm -rf "$work"' EXIT
skiv_start_xvfb
skiv_wine_prefix
# One server for all runs, on the same processor, so that no run pays its start.
skiv_wine_started=1
taskset -c "$cpu" wineserver -p
cd "$work"

# The fixtures: the photo as libpng writes it at its defaults (as scripts/bench.sh
# makes it) and the screenshots as skivcrop writes them (as scripts/bench-batch.sh).
"$out/mkphoto" 4000 3000 >photo.ppm
/usr/bin/convert photo.ppm -define png:compression-level=6 -define png:compression-filter=5 PNG24:in.png
rm photo.ppm
mkdir -p src
for i in $(seq -w 1 "$files"); do
  "$out/mkscreen" 1920 1080 "$i" >s.bmp
  "$skivcrop" s.bmp "src/s$i.png"
done
rm s.bmp

one="taskset -c $cpu"
crop="--rect 1000,750,3000,2250 in.png"
batch="--batch --rect 480,270,1440,810 --format png --overwrite all --jobs 1 --folder src"
mkdir -p on ow ob
cases=(-n "native skivcrop: photo crop" "$one $skivcrop $crop n.png"
       -n "skivcrop.exe: photo crop" "$one wine $exe $crop w.png")
[ -z "$baseline" ] || cases+=(-n "baseline skivcrop.exe: photo crop" "$one wine $baseline $crop b.png")
hyperfine -N --style basic --warmup "$warmup" --runs "$runs" --export-json "$out/wine-photo.json" "${cases[@]}" \
  -n "skivcrop.exe --help (Wine's start)" "$one wine $exe --help"
cases=(-n "native skivcrop: batch --jobs 1" "$one $skivcrop $batch --out on"
       -n "skivcrop.exe: batch --jobs 1" "$one wine $exe $batch --out ow")
[ -z "$baseline" ] || cases+=(-n "baseline skivcrop.exe: batch --jobs 1" "$one wine $baseline $batch --out ob")
hyperfine -N --style basic --warmup "$warmup" --runs "$runs" --export-json "$out/wine-batch.json" "${cases[@]}"

mismatches=0
: >"$out/wine-verify.txt"
same() {  # A B: byte for byte
  if cmp -s "$1" "$2"; then
    echo "$2: byte for byte as $1" | tee -a "$out/wine-verify.txt"
  else
    echo "$2: DIFFERENT from $1" | tee -a "$out/wine-verify.txt"; mismatches=$((mismatches + 1))
  fi
}
same n.png w.png
[ -z "$baseline" ] || same n.png b.png
for d in ow ob; do
  [ "$d" = ob ] && [ -z "$baseline" ] && continue
  if diff -r -q on "$d" >/dev/null && [ "$(ls "$d" | wc -l)" = "$files" ]; then
    echo "$d/: $files files byte for byte as on/" | tee -a "$out/wine-verify.txt"
  else
    echo "$d/: DIFFERENT from on/" | tee -a "$out/wine-verify.txt"; mismatches=$((mismatches + 1))
  fi
done

python3 - "$out" "$cpu" >"$out/wine.md" <<'PY'
import json, os, sys
out, cpu = sys.argv[1], sys.argv[2]
print(f"everything on processor {cpu} (taskset), Wine server included; on a shared machine")
print("the processor time (user + sys) is the steadier figure\n")
print("| command | wall s (mean ± sd) | user s | sys s | wall / native | user+sys / native |")
print("|---|---|---|---|---|---|")
for case in ("photo", "batch"):
    results = json.load(open(os.path.join(out, f"wine-{case}.json")))["results"]
    native = results[0]
    cpu_s = lambda x: x["user"] + x["system"]
    for x in results:
        ratios = ("", "") if "--help" in x["command"] else \
            (f"{x['mean'] / native['mean']:.2f}", f"{cpu_s(x) / cpu_s(native):.2f}")
        print(f"| {x['command']} | {x['mean']:.3f} ± {x['stddev'] or 0:.3f} | {x['user']:.3f} | {x['system']:.3f} | {ratios[0]} | {ratios[1]} |")
PY
{
  echo; echo '```'; cat "$out/wine-verify.txt"
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
  echo "wine: $(wine --version)"
  echo "commit: $(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo '?')"
  echo "baseline: ${baseline:-none}"
  echo '```'
} >>"$out/wine.md"
cat "$out/wine.md"
((mismatches == 0)) || { echo "bench-wine: $mismatches output(s) differ" >&2; exit 1; }
