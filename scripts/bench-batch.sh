#!/usr/bin/env bash
# skivcrop --batch as a whole process over 200 screenshot-like files (1920 x 1080),
# beside ImageMagick's mogrify on the same folder, beside xargs -P running one
# single-file skivcrop per file and, for PNG, beside an in-process libvips batch
# (tests/bench/peers/vipsbatch.c, built here against libvips-dev: crop and
# vips_pngsave at level 6 with all filters, one file per worker thread) with one
# worker and with one per processor, in one run on one machine; every output
# compared pixel for pixel with those of skivcrop --batch --jobs 1. Cases:
#   png   crop 960 x 540 at (480, 270), PNG in and out
#   bmp   the same with BMP in and out
#   trim  --trim 0 on BMP pictures inside a uniform 100-pixel border (mogrify -trim)
#   jpg   crop 960 x 540 at (480, 270) of JPEG screenshots (cjpeg -quality 90) to PNG,
#         through the program's own JPEG plug-in
# Each case also runs on two processors (taskset) for skivcrop --jobs 2 and mogrify,
# the PNG-writing ones on one processor (taskset -c 0) for skivcrop --jobs 1 and the
# libvips batch with one worker and VIPS_CONCURRENCY=1; every output of skivcrop
# must be byte for byte that of --jobs 1. It records every command's peak resident memory (/usr/bin/time; for xargs that of
# its largest single skivcrop, of which nproc run at once).
# Results: build/bench/batch.md and build/bench/batch-<case>.json.
#
# Usage: scripts/bench-batch.sh [--runs N] [--warmup N] [--files N] [--cases "png bmp trim jpg"]
#                               [--baseline SKIVCROP]
#   --baseline F  times the skivcrop F (another commit's build) beside this one.
# Called by scripts/bench.sh; installs hyperfine, imagemagick, libvips-dev and
# pkg-config when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build/bench"
runs=3
warmup=1
files=200
cases="png bmp trim jpg"
baseline=
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    *) echo "usage: scripts/bench-batch.sh [--runs N] [--warmup N] [--files N] [--cases \"png bmp trim jpg\"] [--baseline SKIVCROP]" >&2; exit 64 ;;
  esac
done

bash "$top/scripts/build.sh" native
skivcrop="$top/build/native/skivcrop"
missing=()
for p in hyperfine imagemagick libvips-dev pkg-config libjpeg-turbo-progs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bench-batch: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
fi
mogrify=/usr/bin/mogrify
compare=/usr/bin/compare
n=$(nproc)
mkdir -p "$out"
tool="$out/mkscreen"
if [ ! -x "$tool" ] || [ "$top/tests/bench/peers/mkscreen.cpp" -nt "$tool" ]; then
  g++ -O2 -std=c++17 -o "$tool" "$top/tests/bench/peers/mkscreen.cpp"
fi
vipsbatch="$out/vipsbatch"
if [ ! -x "$vipsbatch" ] || [ "$top/tests/bench/peers/vipsbatch.c" -nt "$vipsbatch" ]; then
  # shellcheck disable=SC2046
  gcc -O2 -o "$vipsbatch" "$top/tests/bench/peers/vipsbatch.c" $(pkg-config --cflags --libs vips) -lpthread
fi
# Under the build folder: the shared temporary folder may be cleared by others.
work="$out/batch-work"
rm -rf "$work"; mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The fixtures, once per case.
mkdir -p src/bmp src/png src/border src/jpg
for i in $(seq -w 1 "$files"); do
  "$tool" 1920 1080 "$i" >src/bmp/s$i.bmp
  "$tool" 1920 1080 "$i" 100 >src/border/s$i.bmp
  "$skivcrop" src/bmp/s$i.bmp src/png/s$i.png
  cjpeg -quality 90 src/bmp/s$i.bmp >src/jpg/s$i.jpg
done

mismatches=0
: >"$out/batch-verify.txt"
: >"$out/batch-memory.txt"
# same DIR_A DIR_B: every file of A against B's of the same name (AE: the count of
# differing pixels, from ImageMagick's compare).
same() {
  local a=$1 b=$2 bad
  bad=$(ls "$a" | xargs -P "$n" -I{} sh -c 'ae=$('"$compare"' -metric AE "'"$a"'/$1" "'"$b"'/$1" null: 2>&1 || true); [ "$ae" = 0 ] || echo "$1: $ae"' _ {} | head -5)
  local count
  count=$(ls "$b" | wc -l)
  if [ -n "$bad" ] || [ "$count" != "$files" ]; then
    mismatches=$((mismatches + 1))
    echo "$b: $count files, DIFFERENT from $a: $bad" | tee -a "$out/batch-verify.txt"
  else
    echo "$b: $count files, same pixels as $a" | tee -a "$out/batch-verify.txt"
  fi
}
# peak LABEL COMMAND: the peak resident memory of one run.
peak() {
  local label=$1; shift
  local kb
  /usr/bin/time -f '%M' -o peak.txt sh -c "$*" >/dev/null 2>&1 || true
  kb=$(tail -1 peak.txt)
  echo "$case | $label | $((kb / 1024)) MB" | tee -a "$out/batch-memory.txt"
}

for case in $cases; do
  case $case in
    png) in=src/png; fmt=png; ext=png; rect=480,270,1440,810; extra=; magick="-crop 960x540+480+270 +repage" ;;
    bmp) in=src/bmp; fmt=bmp; ext=bmp; rect=480,270,1440,810; extra=; magick="-crop 960x540+480+270 +repage" ;;
    trim) in=src/border; fmt=bmp; ext=bmp; rect=0,0,1920,1080; extra="--trim 0"; magick="-trim +repage" ;;
    jpg) in=src/jpg; fmt=png; ext=png; rect=480,270,1440,810; extra=; magick="-crop 960x540+480+270 +repage" ;;
  esac
  rm -rf o1 oN o2 o1p om om2 ox ov1 ovN ov1p ob1 obN; mkdir o1 oN o2 o1p om om2 ox ov1 ovN ov1p ob1 obN
  batch="$skivcrop --batch --rect $rect $extra --format $fmt --overwrite all --folder $in"
  # One process per file (the output keeps the name, with the format's extension).
  printf 'cd %s && ls | xargs -P %s -I{} sh -c '"'"'%s --rect %s %s "$1" "../../ox/${1%%.*}.%s"'"'"' _ {}\n' \
    "$in" "$n" "$skivcrop" "$rect" "$extra" "$ext" >per_file.sh
  per_file="sh per_file.sh"
  mog="$mogrify -path om $magick -format $ext $in/*"
  peers=()
  if [ "$fmt" = png ]; then
    # On one processor both, vips told so too: the work itself, not the borrowing of
    # idle processors, compared.
    peers+=(-n "vipsbatch 1 worker" "sh -c '$vipsbatch 1 ov1 480 270 960 540 $in/*'"
            -n "vipsbatch $n workers" "sh -c '$vipsbatch $n ovN 480 270 960 540 $in/*'"
            -n "1 processor: skivcrop --batch --jobs 1" "taskset -c 0 $batch --out o1p --jobs 1"
            -n "1 processor: vipsbatch 1 worker" "sh -c 'taskset -c 0 env VIPS_CONCURRENCY=1 $vipsbatch 1 ov1p 480 270 960 540 $in/*'")
  fi
  # A baseline from before the JPEG plug-in reads no JPEG: it sits that case out.
  with_base=$baseline
  pictures=("$in"/*)
  [ -z "$baseline" ] || "$baseline" --info "${pictures[0]}" >/dev/null 2>&1 || with_base=
  if [ -n "$with_base" ]; then
    base="$baseline --batch --rect $rect $extra --format $fmt --overwrite all --folder $in"
    peers+=(-n "baseline --batch --jobs 1" "$base --out ob1 --jobs 1"
            -n "baseline --batch --jobs $n" "$base --out obN --jobs $n")
  fi
  echo "== batch $case: $files files"
  hyperfine -N --style basic --warmup "$warmup" --runs "$runs" --export-json "$out/batch-$case.json" \
    -n "skivcrop --batch --jobs 1" "$batch --out o1 --jobs 1" \
    -n "skivcrop --batch --jobs $n" "$batch --out oN --jobs $n" \
    -n "mogrify" "$mog" \
    -n "xargs -P $n skivcrop" "$per_file" \
    -n "2 processors: skivcrop --batch --jobs 2" "taskset -c 0,1 $batch --out o2 --jobs 2" \
    -n "2 processors: mogrify" "taskset -c 0,1 $mogrify -path om2 $magick -format $ext $in/*" \
    "${peers[@]}"
  # The bytes never follow the processors or the workers.
  dirs=(oN o2)
  [ "$fmt" = png ] && dirs+=(o1p)
  for d in "${dirs[@]}"; do
    if diff -r -q o1 $d >/dev/null; then echo "$d: byte for byte as o1" | tee -a "$out/batch-verify.txt"
    else mismatches=$((mismatches + 1)); echo "$d: DIFFERENT bytes from o1" | tee -a "$out/batch-verify.txt"; fi
  done
  same o1 om; same o1 om2; same o1 ox
  if [ "$fmt" = png ]; then
    same o1 ov1; same o1 ovN; same o1 ov1p
    echo "$case | bytes of all outputs: skivcrop --jobs 1 $(cat o1/* | wc -c), --jobs $n $(cat oN/* | wc -c), vipsbatch $(cat ov1/* | wc -c)" | tee -a "$out/batch-verify.txt"
  fi
  if [ -n "$with_base" ]; then same o1 ob1; same o1 obN; fi
  peak "skivcrop --batch --jobs 1" "$batch --out o1 --jobs 1"
  peak "skivcrop --batch --jobs $n" "$batch --out oN --jobs $n"
  peak "skivcrop --batch --jobs 2" "$batch --out o2 --jobs 2"
  peak "mogrify" "$mog"
  peak "xargs -P $n skivcrop (one process)" "$per_file"
  if [ "$fmt" = png ]; then
    peak "vipsbatch 1 worker" "$vipsbatch 1 ov1 480 270 960 540 $in/*"
    peak "vipsbatch $n workers" "$vipsbatch $n ovN 480 270 960 540 $in/*"
  fi
done

python3 - "$out" "$n" "$cases" "$files" >"$out/batch.md" <<'PY'
import json, os, sys
out, n, cases, files = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4]
print(f"{files} files per case, {n} processors\n")
print("| case | command | wall s (mean ± sd) | user s | sys s |")
print("|---|---|---|---|---|")
ratios = []
for case in cases:
    path = os.path.join(out, f"batch-{case}.json")
    if not os.path.exists(path):
        continue
    r = {x["command"]: x for x in json.load(open(path))["results"]}
    for name, x in r.items():
        print(f"| {case} | {name} | {x['mean']:.2f} ± {x['stddev'] or 0:.2f} | {x['user']:.2f} | {x['system']:.2f} |")
    t = lambda k: r[k]["mean"]
    ratios.append((case,
                   t("skivcrop --batch --jobs 1") / t("mogrify"),
                   t("mogrify") / t(f"skivcrop --batch --jobs {n}"),
                   t(f"skivcrop --batch --jobs {n}") / t(f"xargs -P {n} skivcrop"),
                   t("2 processors: mogrify") / t("2 processors: skivcrop --batch --jobs 2")))
print("\n| case | --jobs 1 / mogrify (time) | mogrify / --jobs all | --jobs all / xargs -P | 2 processors: mogrify / --jobs 2 |")
print("|---|---|---|---|---|")
for c, a, b, d, e in ratios:
    print(f"| {c} | {a:.2f}x | {b:.1f}x | {d:.2f}x | {e:.1f}x |")
peers = []
for case in cases:
    path = os.path.join(out, f"batch-{case}.json")
    if not os.path.exists(path):
        continue
    r = {x["command"]: x["mean"] for x in json.load(open(path))["results"]}
    most = "0.80" if case == "jpg" else "0.90"
    for ours, other, label in (("1 processor: skivcrop --batch --jobs 1", "1 processor: vipsbatch 1 worker",
                                "one processor: --jobs 1 / vipsbatch 1 worker, VIPS_CONCURRENCY=1 (at most 0.75)"),
                               ("skivcrop --batch --jobs 1", "vipsbatch 1 worker", f"--jobs 1 / vipsbatch 1 worker (at most {most})"),
                               (f"skivcrop --batch --jobs {n}", f"vipsbatch {n} workers", f"--jobs {n} / vipsbatch {n} workers (at most {most})"),
                               ("skivcrop --batch --jobs 1", "baseline --batch --jobs 1", "--jobs 1 / baseline"),
                               (f"skivcrop --batch --jobs {n}", f"baseline --batch --jobs {n}", f"--jobs {n} / baseline")):
        if other in r:
            peers.append((case, label, r[ours] / r[other]))
if peers:
    print("\n| case | time ratio | |")
    print("|---|---|---|")
    for c, label, x in peers:
        print(f"| {c} | {label} | {x:.2f} |")
PY
{
  echo; echo "Peak resident memory:"; echo; echo '```'; cat "$out/batch-memory.txt"; echo '```'
  echo; echo '```'; cat "$out/batch-verify.txt"
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') x $n"
  echo "imagemagick: $(/usr/bin/convert -version | head -1)"
  echo "commit: $(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo '?')"
  echo '```'
} >>"$out/batch.md"
cat "$out/batch.md"
((mismatches == 0)) || { echo "bench-batch: $mismatches output set(s) differ" >&2; exit 1; }
