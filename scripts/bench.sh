#!/usr/bin/env bash
# Whole-process speed of skivcrop beside ImageMagick and libvips on the same files,
# then the in-process benchmarks. Results go to build/bench/:
#   <case>.md / <case>.json   hyperfine's tables, one per case
#   results.md                all cases in one table, with the output checks
#   pngsettings.txt           what each PNG writer chose (zlib level, row filters)
#   env.txt                   machine and tool versions
#   skiv_bench.txt / .json    build/native/tests/skiv_bench
# (with --single-thread the tables go to build/bench/single-thread/ instead).
#
#   batch.md / batch-*.json   the batch cases (skivcrop --batch over 200 files)
#
# Usage: scripts/bench.sh [--runs N] [--warmup N] [--single-thread] [--no-skiv-bench]
#                         [--batch-only | --no-batch]
#   --single-thread  limits the peers to one thread (skivcrop has one), to compare work
#                    rather than parallelism.
#   --batch-only     runs only the batch cases (scripts/bench-batch.sh).
#
# The peers (hyperfine, libvips-tools, imagemagick) are installed here when missing;
# they serve benchmarking only and are no part of setup.sh or the tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build/bench"
runs=10
warmup=2
single=
skivbench=1
batch=1
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --single-thread) single=1; shift ;;
    --no-skiv-bench) skivbench=; shift ;;
    --batch-only) batch=only; shift ;;
    --no-batch) batch=; shift ;;
    *) echo "usage: scripts/bench.sh [--runs N] [--warmup N] [--single-thread] [--no-skiv-bench] [--batch-only|--no-batch]" >&2; exit 64 ;;
  esac
done

bash "$top/scripts/build.sh" native
if [ "$batch" = only ]; then
  exec bash "$top/scripts/bench-batch.sh"
fi
skivcrop="$top/build/native/skivcrop"

missing=()
for p in hyperfine libvips-tools imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bench: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
fi
# The packaged binaries by full path: an earlier `convert` on PATH may be a wrapper
# whose own start-up would be timed.
im=/usr/bin/convert
compare=/usr/bin/compare
vips=/usr/bin/vips
tools="$out"
if [ -n "$single" ]; then
  export VIPS_CONCURRENCY=1 MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
  out="$out/single-thread"
fi

mkdir -p "$out"
rm -f "$out"/*.md "$out"/*.json "$out"/verify.txt "$out"/pngsettings.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peers="$top/tests/bench/peers"
if [ ! -x "$tools/mkphoto" ] || [ "$peers/mkphoto.cpp" -nt "$tools/mkphoto" ]; then
  g++ -O2 -std=c++17 -o "$tools/mkphoto" "$peers/mkphoto.cpp"
fi

{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo '?')"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') x $(nproc)"
  echo "runs: $runs, warm-up: $warmup, peers single-threaded: ${single:-no}"
  echo "imagemagick: $($im -version | head -1)"
  echo "vips: $($vips --version)"
  echo "hyperfine: $(hyperfine --version)"
  echo "libpng: $(dpkg-query -W -f='${Version}\n' libpng16-16 2>/dev/null | head -1 || echo '?')"
} >"$out/env.txt"

# Fixtures: a 4000 x 3000 photo-like picture (gradients plus noise), as PNG written
# at libpng's default settings (zlib level 6, adaptive filters) and as 24-bit BMP;
# the same picture inside a 200-pixel white border, for trimming; and an A4 page
# scanned at 300 dpi (2480 x 3508) whose paper, 150 pixels round the photograph,
# is white with up to 6 off in each channel, for trimming with a tolerance.
cd "$work"
"$tools/mkphoto" 4000 3000 >photo.ppm
"$tools/mkphoto" 4000 3000 200 >border.ppm
"$tools/mkphoto" 2180 3208 150 6 >scan.ppm
$im photo.ppm -define png:compression-level=6 -define png:compression-filter=5 PNG24:in.png
$im photo.ppm -type TrueColor BMP3:in.bmp
$im border.ppm -type TrueColor BMP3:border.bmp
$im scan.ppm -type TrueColor BMP3:scan.bmp
for f in in.png in.bmp border.bmp scan.bmp; do
  echo "fixture $f: $("$skivcrop" --info $f) ($(stat -c %s $f) bytes)" >>"$out/env.txt"
done

# PNG writers compared at the same settings: libpng's defaults as skivcrop uses them
# (zlib level 6, adaptive filtering). ImageMagick's own default is level 7 (quality
# 75) and vips's is level 6 without row filters, so both get them spelled out; their
# defaults are timed too, beside.
im_png6=(-define png:compression-level=6 -define png:compression-filter=5)

# bench NAME  LABEL COMMAND  LABEL COMMAND ...
bench() {
  local name=$1; shift
  local args=()
  while (($#)); do args+=(-n "$1" "$2"); shift 2; done
  hyperfine -N --style basic --warmup "$warmup" --runs "$runs" \
    --export-markdown "$out/$name.md" --export-json "$out/$name.json" "${args[@]}"
}

# same A B: compares pixels (ImageMagick's AE: the count of differing pixels) and sizes.
same() {
  local a=$1 b=$2 ae da db
  ae=$($compare -metric AE "$a" "$b" null: 2>&1 || true)
  da=$(/usr/bin/identify -format '%wx%h' "$a" 2>/dev/null || echo '?')
  db=$(/usr/bin/identify -format '%wx%h' "$b" 2>/dev/null || echo '?')
  local verdict=same
  if [ "$ae" != 0 ] || [ "$da" != "$db" ]; then verdict=DIFFERENT; mismatches=$((mismatches + 1)); fi
  echo "$a ($da) vs $b ($db): AE $ae, $verdict" | tee -a "$out/verify.txt"
}
mismatches=0

echo "== PNG crop 2000x1500 at (1000,750)"
bench png-crop \
  skivcrop "$skivcrop --rect 1000,750,3000,2250 in.png s.png" \
  "convert (level 6, adaptive)" "$im in.png -crop 2000x1500+1000+750 +repage ${im_png6[*]} im.png" \
  "vips (level 6, filter all)" "$vips crop in.png v.png[compression=6,filter=all] 1000 750 2000 1500" \
  "convert (its default, level 7)" "$im in.png -crop 2000x1500+1000+750 +repage imd.png" \
  "vips (its default, no filter)" "$vips crop in.png vd.png 1000 750 2000 1500"
same s.png im.png; same s.png v.png; same s.png imd.png; same s.png vd.png
python3 "$peers/pnginfo.py" in.png s.png im.png v.png imd.png vd.png | tee "$out/pngsettings.txt"

echo "== BMP crop 2000x1500 at (1000,750)"
bench bmp-crop \
  skivcrop "$skivcrop --rect 1000,750,3000,2250 in.bmp s.bmp" \
  convert "$im in.bmp -crop 2000x1500+1000+750 +repage BMP3:im.bmp" \
  "vips (magicksave)" "$vips crop in.bmp v.bmp[format=bmp3] 1000 750 2000 1500"
same s.bmp im.bmp; same s.bmp v.bmp
echo "bytes: s.bmp $(stat -c %s s.bmp), im.bmp $(stat -c %s im.bmp), v.bmp $(stat -c %s v.bmp)" | tee -a "$out/verify.txt"

echo "== trim of the 200-pixel white border"
# vips has no corner-colour mode: find_trim gets white and no tolerance, which is
# what the other two do with this picture.
bench trim \
  skivcrop "$skivcrop --trim 0 border.bmp st.bmp" \
  convert "$im border.bmp -trim +repage BMP3:imt.bmp" \
  "vips find_trim + crop" "sh -c 'set -- \$($vips find_trim border.bmp --threshold 0 --background 255); $vips crop border.bmp vt.bmp[format=bmp3] \"\$@\"'"
same st.bmp imt.bmp; same st.bmp vt.bmp; same st.bmp in.bmp

echo "== trim of a scan's noisy paper, tolerance 12"
# ImageMagick's fuzz is a distance over the channels scaled to one channel's
# range: 12 of 255 takes this paper as skivcrop's 12 per channel does. Both
# rectangles are printed; the outputs, and the plain cut of ImageMagick's
# rectangle, must be the same pixels.
fuzz=$(awk 'BEGIN { printf "%.4f%%", 12 * 100 / 255 }')
bench trim-tolerance \
  skivcrop "$skivcrop --trim 0 --trim-tolerance 12 scan.bmp sts.bmp" \
  "convert -fuzz $fuzz -trim" "$im scan.bmp -fuzz $fuzz -trim +repage BMP3:ims.bmp"
rect_im=$($im scan.bmp -fuzz "$fuzz" -format '%@' info:)
$im scan.bmp -crop "$rect_im" +repage BMP3:imr.bmp
set -- $("$skivcrop" --info sts.bmp)
echo "rectangles: skivcrop ${1}x${2}, convert $rect_im (the photograph: 2180x3208+150+150)" | tee -a "$out/verify.txt"
same sts.bmp ims.bmp; same sts.bmp imr.bmp

# One table of every case: mean ± sd of the wall time, the CPU time, and the ratio to
# skivcrop in the same case.
python3 - "$out" >"$out/results.md" <<'PY'
import json, os, sys
out = sys.argv[1]
print("| case | command | wall ms (mean ± sd) | user ms | sys ms | vs skivcrop |")
print("|---|---|---|---|---|---|")
for case in ("png-crop", "bmp-crop", "trim", "trim-tolerance"):
    path = os.path.join(out, case + ".json")
    if not os.path.exists(path):
        continue
    results = json.load(open(path))["results"]
    base = results[0]["mean"]
    for r in results:
        print(f"| {case} | {r['command']} | {r['mean']*1e3:.1f} ± {r['stddev']*1e3:.1f} | "
              f"{r['user']*1e3:.1f} | {r['system']*1e3:.1f} | {r['mean']/base:.2f}x |")
path = os.path.join(out, "trim-tolerance.json")
if os.path.exists(path):
    a, b = json.load(open(path))["results"][:2]
    print(f"\ntrim-tolerance: skivcrop takes {a['mean'] / b['mean']:.2f} of convert's time (means of one run)")
PY
{ echo; echo '```'; cat "$out/verify.txt"; echo; cat "$out/pngsettings.txt"; echo; cat "$out/env.txt"; echo '```'; } >>"$out/results.md"
cat "$out/results.md"

if [ -n "$skivbench" ]; then
  echo "== skiv_bench"
  "$top/build/native/tests/skiv_bench" --benchmark_out="$out/skiv_bench.json" --benchmark_out_format=json |
    tee "$out/skiv_bench.txt"
fi
if [ -n "$batch" ] && [ -z "$single" ]; then
  bash "$top/scripts/bench-batch.sh" || mismatches=$((mismatches + 1))
fi
if ((mismatches)); then
  echo "bench: $mismatches output pair(s) differ, see $out/verify.txt and $out/batch.md" >&2
  exit 1
fi
