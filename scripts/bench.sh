#!/usr/bin/env bash
# Whole-process speed of skivcrop beside ImageMagick and libvips on the same files,
# then the in-process benchmarks. Results go to build/bench/:
#   <case>.md / <case>.json   hyperfine's tables, one per case
#   results.md                all cases in one table, the ratios to libvips at the same
#                             settings and the output sizes, with the output checks
#   pngsettings.txt           what each PNG writer chose (zlib level, row filters)
#   env.txt                   machine and tool versions
#   skiv_bench.txt / .json    build/native/tests/skiv_bench
# (with --single-thread the tables go to build/bench/single-thread/ instead).
#
#   batch.md / batch-*.json   the batch cases (skivcrop --batch over 200 files)
#
# Usage: scripts/bench.sh [--runs N] [--warmup N] [--single-thread] [--no-skiv-bench]
#                         [--batch-only | --no-batch] [--baseline SKIVCROP]
#   --single-thread  limits the peers to one thread, to compare work rather than
#                    parallelism (skivcrop's PNG writer still deflates on every idle
#                    processor).
#   --batch-only     runs only the batch cases (scripts/bench-batch.sh).
#   --baseline F     times the skivcrop F (another commit's build) beside this one in
#                    every case, so that a change is measured in one run.
#
# Cases: a 2000 x 1500 crop of a 4000 x 3000 photo as PNG (all processors, and on two
# processors with taskset for skivcrop and libvips alike), the same crop of the photo
# saved as a JPEG at quality 90 (through the program's own JPEG plug-in), a 960 x 540
# crop of a 1920 x 1080 screenshot as PNG, a 1920 x 1200 crop of a 3840 x 2400
# wallpaper as PNG, the photo crop as BMP, and trimming a border off a BMP and off a
# PNG; on one processor (taskset -c 0 for every program) the photo and wallpaper
# crops and the PNG trim, and the screenshot crop on one, two and all processors;
# when the Windows build is there, the photo crop under Wine beside the native one
# (on all processors and on one, with Wine's start-up alone beside) and the JPEG's
# decoding under Wine beside the native one (a batch of ten copies less a batch of
# ten tiny JPEGs, each of which loads the plug-ins as well, over ten).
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
baseline=
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --single-thread) single=1; shift ;;
    --no-skiv-bench) skivbench=; shift ;;
    --batch-only) batch=only; shift ;;
    --no-batch) batch=; shift ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    *) echo "usage: scripts/bench.sh [--runs N] [--warmup N] [--single-thread] [--no-skiv-bench] [--batch-only|--no-batch] [--baseline SKIVCROP]" >&2; exit 64 ;;
  esac
done

bash "$top/scripts/build.sh" native
batch_args=()
[ -z "$baseline" ] || batch_args=(--baseline "$baseline")
if [ "$batch" = only ]; then
  exec bash "$top/scripts/bench-batch.sh" "${batch_args[@]}"
fi
skivcrop="$top/build/native/skivcrop"

missing=()
for p in hyperfine libvips-tools imagemagick libjpeg-turbo-progs; do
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
for t in mkphoto mkscreen mkwallpaper; do
  if [ ! -x "$tools/$t" ] || [ "$peers/$t.cpp" -nt "$tools/$t" ]; then
    g++ -O2 -std=c++17 -o "$tools/$t" "$peers/$t.cpp"
  fi
done

{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo '?')"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') x $(nproc)"
  echo "runs: $runs, warm-up: $warmup, peers single-threaded: ${single:-no}"
  echo "imagemagick: $($im -version | head -1)"
  echo "vips: $($vips --version)"
  echo "hyperfine: $(hyperfine --version)"
  echo "libpng: $(dpkg-query -W -f='${Version}\n' libpng16-16 2>/dev/null | head -1 || echo '?')"
  echo "baseline: ${baseline:-none}"
  echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$out/env.txt"

# PNG writers compared at the same settings: libpng's defaults as skivcrop uses them
# (zlib level 6, adaptive filtering). ImageMagick's own default is level 7 (quality
# 75) and vips's is level 6 without row filters, so both get them spelled out; their
# defaults are timed too, beside.
im_png6=(-define png:compression-level=6 -define png:compression-filter=5)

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
cjpeg -quality 90 photo.ppm >in.jpg
$im -size 8x8 xc:gray -quality 90 tiny.jpg
$im border.ppm -type TrueColor BMP3:border.bmp
$im border.ppm "${im_png6[@]}" PNG24:border.png
$im scan.ppm -type TrueColor BMP3:scan.bmp
# A 1920 x 1080 screenshot (flat areas, sharp small detail) as skivcrop writes it,
# and a 3840 x 2400 wallpaper (wide gradients, soft shapes, no noise).
"$tools/mkscreen" 1920 1080 1 >screen.bmp
"$skivcrop" screen.bmp screen.png
"$tools/mkwallpaper" 3840 2400 >wallpaper.ppm
$im wallpaper.ppm "${im_png6[@]}" PNG24:wallpaper.png
for f in in.png in.bmp in.jpg border.bmp border.png scan.bmp screen.png wallpaper.png; do
  echo "fixture $f: $("$skivcrop" --info $f) ($(stat -c %s $f) bytes)" >>"$out/env.txt"
done


# The same cases with the baseline skivcrop, when one was given: "LABEL COMMAND" pairs
# for bench, the baseline's output named as ours with "b." in front.
with_baseline() {  # LABEL ARGS OUTPUT [PREFIX]
  [ -n "$baseline" ] || return 0
  printf '%s\n%s\n' "$1 (baseline)" "${4:+$4 }$baseline $2 b.$3"
}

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
mapfile -t base < <(with_baseline skivcrop "--rect 1000,750,3000,2250 in.png" s.png)
bench png-crop \
  skivcrop "$skivcrop --rect 1000,750,3000,2250 in.png s.png" \
  "${base[@]}" \
  "convert (level 6, adaptive)" "$im in.png -crop 2000x1500+1000+750 +repage ${im_png6[*]} im.png" \
  "vips (level 6, filter all)" "$vips crop in.png v.png[compression=6,filter=all] 1000 750 2000 1500" \
  "convert (its default, level 7)" "$im in.png -crop 2000x1500+1000+750 +repage imd.png" \
  "vips (its default, no filter)" "$vips crop in.png vd.png 1000 750 2000 1500"
same s.png im.png; same s.png v.png; same s.png imd.png; same s.png vd.png
[ -z "$baseline" ] || same s.png b.s.png
python3 "$peers/pnginfo.py" in.png s.png im.png v.png imd.png vd.png | tee "$out/pngsettings.txt"

echo "== JPEG (quality 90) crop 2000x1500 at (1000,750) to PNG"
mapfile -t base < <(with_baseline skivcrop "--rect 1000,750,3000,2250 in.jpg" sj.png)
# A baseline from before the JPEG plug-in reads no JPEG: it sits this one out.
[ -z "$baseline" ] || "$baseline" --info in.jpg >/dev/null 2>&1 || base=()
bench jpeg-crop \
  skivcrop "$skivcrop --rect 1000,750,3000,2250 in.jpg sj.png" \
  "${base[@]}" \
  "convert (level 6, adaptive)" "$im in.jpg -crop 2000x1500+1000+750 +repage ${im_png6[*]} imj.png" \
  "vips (level 6, filter all)" "$vips crop in.jpg vj.png[compression=6,filter=all] 1000 750 2000 1500"
same sj.png imj.png; same sj.png vj.png
[ -z "$baseline" ] || [ ! -f b.sj.png ] || same sj.png b.sj.png

if [ -x "$top/build/windows/skivcrop.exe" ] && command -v wine >/dev/null; then
  # Ten decodes a run, so that Wine's start-up (tens of ms, and noisy) is a small
  # part of it; the same run over ten tiny JPEGs is taken off.
  echo "== the JPEG's decoding under Wine and natively (10 files a run, one worker)"
  mkdir -p open/big open/tiny open/out
  for i in 0 1 2 3 4 5 6 7 8 9; do ln -f in.jpg open/big/p$i.jpg; ln -f tiny.jpg open/tiny/p$i.jpg; done
  open_args="--batch --rect 0,0,8,8 --format bmp --overwrite all --out open/out --jobs 1 --folder"
  (
    . "$top/scripts/wine-env.sh"
    trap skiv_cleanup EXIT
    skiv_start_xvfb && skiv_wine_prefix >/dev/null 2>&1
    wine_skivcrop="wine $top/build/windows/skivcrop.exe"
    bench jpeg-open \
      "Wine: 10 photos" "$wine_skivcrop $open_args open/big" \
      "Wine: 10 tiny" "$wine_skivcrop $open_args open/tiny" \
      "native: 10 photos" "$skivcrop $open_args open/big" \
      "native: 10 tiny" "$skivcrop $open_args open/tiny"
  )
fi

echo "== PNG crop 2000x1500 at (1000,750) on two processors"
mapfile -t base < <(with_baseline "2 processors: skivcrop" "--rect 1000,750,3000,2250 in.png" s2.png "taskset -c 0,1")
bench png-crop-2cpu \
  "2 processors: skivcrop" "taskset -c 0,1 $skivcrop --rect 1000,750,3000,2250 in.png s2.png" \
  "${base[@]}" \
  "2 processors: vips (level 6, filter all)" "taskset -c 0,1 $vips crop in.png v2.png[compression=6,filter=all] 1000 750 2000 1500"
same s2.png v2.png

echo "== PNG crop of a screenshot, 960x540 at (480,270) of 1920x1080"
mapfile -t base < <(with_baseline skivcrop "--rect 480,270,1440,810 screen.png" sc.png)
bench screen-crop \
  skivcrop "$skivcrop --rect 480,270,1440,810 screen.png sc.png" \
  "${base[@]}" \
  "convert (level 6, adaptive)" "$im screen.png -crop 960x540+480+270 +repage ${im_png6[*]} imc.png" \
  "vips (level 6, filter all)" "$vips crop screen.png vc.png[compression=6,filter=all] 480 270 960 540"
same sc.png imc.png; same sc.png vc.png
[ -z "$baseline" ] || same sc.png b.sc.png
python3 "$peers/pnginfo.py" screen.png sc.png imc.png vc.png | tee -a "$out/pngsettings.txt"
echo "== PNG crop of a wallpaper, 1920x1200 at (960,600) of 3840x2400"
mapfile -t base < <(with_baseline skivcrop "--rect 960,600,2880,1800 wallpaper.png" sw.png)
bench wallpaper-crop \
  skivcrop "$skivcrop --rect 960,600,2880,1800 wallpaper.png sw.png" \
  "${base[@]}" \
  "vips (level 6, filter all)" "$vips crop wallpaper.png vw.png[compression=6,filter=all] 960 600 1920 1200"
same sw.png vw.png

# On one processor, taskset -c 0 for every program: the work itself, not the
# processors borrowed. The screenshot crop also on two, beside all of them.
echo "== on one processor: the photo, wallpaper and screenshot crops, and the PNG trim"
mapfile -t base < <(with_baseline "1 processor: skivcrop" "--rect 1000,750,3000,2250 in.png" s1.png "taskset -c 0")
bench png-crop-1cpu \
  "1 processor: skivcrop" "taskset -c 0 $skivcrop --rect 1000,750,3000,2250 in.png s1.png" \
  "${base[@]}" \
  "1 processor: vips (level 6, filter all)" "taskset -c 0 $vips crop in.png v1.png[compression=6,filter=all] 1000 750 2000 1500"
same s1.png v1.png
mapfile -t base < <(with_baseline "1 processor: skivcrop" "--rect 960,600,2880,1800 wallpaper.png" sw1.png "taskset -c 0")
bench wallpaper-crop-1cpu \
  "1 processor: skivcrop" "taskset -c 0 $skivcrop --rect 960,600,2880,1800 wallpaper.png sw1.png" \
  "${base[@]}" \
  "1 processor: vips (level 6, filter all)" "taskset -c 0 $vips crop wallpaper.png vw1.png[compression=6,filter=all] 960 600 1920 1200"
same sw1.png vw1.png
mapfile -t base < <(with_baseline "1 processor: skivcrop" "--rect 480,270,1440,810 screen.png" sc1.png "taskset -c 0")
bench screen-crop-cpus \
  "1 processor: skivcrop" "taskset -c 0 $skivcrop --rect 480,270,1440,810 screen.png sc1.png" \
  "${base[@]}" \
  "2 processors: skivcrop" "taskset -c 0,1 $skivcrop --rect 480,270,1440,810 screen.png sc2.png" \
  "all processors: skivcrop" "$skivcrop --rect 480,270,1440,810 screen.png scn.png"
cmp -s sc1.png sc2.png && cmp -s sc1.png scn.png && cmp -s sc1.png sc.png ||
  { mismatches=$((mismatches + 1)); echo "screenshot crops on 1, 2 and all processors: DIFFERENT bytes" | tee -a "$out/verify.txt"; }
mapfile -t base < <(with_baseline "1 processor: skivcrop" "--trim 0 border.png" stp1.png "taskset -c 0")
bench png-trim-1cpu \
  "1 processor: skivcrop" "taskset -c 0 $skivcrop --trim 0 border.png stp1.png" \
  "${base[@]}" \
  "1 processor: convert (level 6, adaptive)" "taskset -c 0 env MAGICK_THREAD_LIMIT=1 $im border.png -trim +repage ${im_png6[*]} imtp1.png" \
  "1 processor: convert (its default)" "taskset -c 0 env MAGICK_THREAD_LIMIT=1 $im border.png -trim +repage imtpd1.png"
same stp1.png imtp1.png; same stp1.png in.png
echo "== PNG trim of the 200-pixel white border on all processors"
mapfile -t base < <(with_baseline skivcrop "--trim 0 border.png" stp.png)
bench png-trim \
  skivcrop "$skivcrop --trim 0 border.png stp.png" \
  "${base[@]}" \
  "convert (level 6, adaptive)" "$im border.png -trim +repage ${im_png6[*]} imtp.png"
same stp.png imtp.png
cmp -s stp.png stp1.png ||
  { mismatches=$((mismatches + 1)); echo "PNG trims on 1 and all processors: DIFFERENT bytes" | tee -a "$out/verify.txt"; }

if [ -x "$top/build/windows/skivcrop.exe" ] && command -v wine >/dev/null; then
  # The photo crop as a whole process under Wine and natively, on all processors
  # and on one; Wine's start-up alone (a crop of a tiny BMP) beside.
  echo "== the photo crop under Wine and natively"
  "$skivcrop" --rect 0,0,8,8 screen.bmp tiny.bmp
  (
    . "$top/scripts/wine-env.sh"
    trap skiv_cleanup EXIT
    skiv_start_xvfb && skiv_wine_prefix >/dev/null 2>&1
    wine_skivcrop="wine $top/build/windows/skivcrop.exe"
    bench png-crop-wine \
      "Wine: skivcrop.exe" "$wine_skivcrop --rect 1000,750,3000,2250 in.png swin.png" \
      "native: skivcrop" "$skivcrop --rect 1000,750,3000,2250 in.png snat.png" \
      "Wine, 1 processor: skivcrop.exe" "taskset -c 0 $wine_skivcrop --rect 1000,750,3000,2250 in.png swin1.png" \
      "native, 1 processor: skivcrop" "taskset -c 0 $skivcrop --rect 1000,750,3000,2250 in.png snat1.png" \
      "Wine: start-up (a tiny BMP)" "$wine_skivcrop --rect 0,0,4,4 tiny.bmp stiny.bmp"
  )
  for f in swin.png swin1.png snat1.png; do
    cmp -s snat.png "$f" ||
      { mismatches=$((mismatches + 1)); echo "$f: DIFFERENT bytes from snat.png" | tee -a "$out/verify.txt"; }
  done
fi

# Output sizes beside libvips's at the same settings.
{
  for pair in "photo s.png v.png" "photo-2cpu s2.png v2.png" "screenshot sc.png vc.png" "jpeg sj.png vj.png" \
              "wallpaper sw.png vw.png"; do
    set -- $pair
    a=$(stat -c %s "$2"); b=$(stat -c %s "$3")
    echo "$1 $a $b $( [ -n "$baseline" ] && [ -f "b.$2" ] && stat -c %s "b.$2" || echo -)"
  done
} >"$out/sizes.txt"

echo "== BMP crop 2000x1500 at (1000,750)"
mapfile -t base < <(with_baseline skivcrop "--rect 1000,750,3000,2250 in.bmp" s.bmp)
bench bmp-crop \
  skivcrop "$skivcrop --rect 1000,750,3000,2250 in.bmp s.bmp" \
  "${base[@]}" \
  convert "$im in.bmp -crop 2000x1500+1000+750 +repage BMP3:im.bmp" \
  "vips (magicksave)" "$vips crop in.bmp v.bmp[format=bmp3] 1000 750 2000 1500"
same s.bmp im.bmp; same s.bmp v.bmp
echo "bytes: s.bmp $(stat -c %s s.bmp), im.bmp $(stat -c %s im.bmp), v.bmp $(stat -c %s v.bmp)" | tee -a "$out/verify.txt"

echo "== trim of the 200-pixel white border"
# vips has no corner-colour mode: find_trim gets white and no tolerance, which is
# what the other two do with this picture.
mapfile -t base < <(with_baseline skivcrop "--trim 0 border.bmp" st.bmp)
bench trim \
  skivcrop "$skivcrop --trim 0 border.bmp st.bmp" \
  "${base[@]}" \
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
# skivcrop in the same case; then skivcrop's time and size beside libvips's at the same
# settings, with the figures to reach.
python3 - "$out" >"$out/results.md" <<'PY'
import json, os, sys
out = sys.argv[1]
cases = ("png-crop", "jpeg-crop", "png-crop-2cpu", "screen-crop", "wallpaper-crop", "png-crop-1cpu",
         "wallpaper-crop-1cpu", "screen-crop-cpus", "png-trim-1cpu", "png-trim", "png-crop-wine", "bmp-crop", "trim",
         "trim-tolerance")
print("| case | command | wall ms (mean ± sd) | user ms | sys ms | vs skivcrop |")
print("|---|---|---|---|---|---|")
found = {}
for case in cases:
    path = os.path.join(out, case + ".json")
    if not os.path.exists(path):
        continue
    results = json.load(open(path))["results"]
    found[case] = {r["command"]: r["mean"] for r in results}
    base = results[0]["mean"]
    for r in results:
        print(f"| {case} | {r['command']} | {r['mean']*1e3:.1f} ± {r['stddev']*1e3:.1f} | "
              f"{r['user']*1e3:.1f} | {r['system']*1e3:.1f} | {r['mean']/base:.2f}x |")

sizes = {}
for line in open(os.path.join(out, "sizes.txt")):
    name, ours, vips, before = line.split()
    sizes[name] = (int(ours), int(vips), None if before == "-" else int(before))
print("\n| case | skivcrop / vips (level 6, filter all), time | at most | size | at most | size / baseline's |")
print("|---|---|---|---|---|---|")
rows = (("photo crop, all processors", "png-crop", "skivcrop", "vips (level 6, filter all)", 0.45, "photo"),
        ("photo crop, 2 processors", "png-crop-2cpu", "2 processors: skivcrop",
         "2 processors: vips (level 6, filter all)", 0.75, "photo-2cpu"),
        ("screenshot crop", "screen-crop", "skivcrop", "vips (level 6, filter all)", 0.40, "screenshot"),
        ("wallpaper crop", "wallpaper-crop", "skivcrop", "vips (level 6, filter all)", 0.45, "wallpaper"),
        ("photo crop, one processor", "png-crop-1cpu", "1 processor: skivcrop", "1 processor: vips (level 6, filter all)",
         0.60, "photo"),
        ("wallpaper crop, one processor", "wallpaper-crop-1cpu", "1 processor: skivcrop",
         "1 processor: vips (level 6, filter all)", 0.86, "wallpaper"),
        ("JPEG photo crop", "jpeg-crop", "skivcrop", "vips (level 6, filter all)", 0.60, "jpeg"))
for label, case, ours, vips, target, size in rows:
    if case not in found:
        continue
    t = found[case][ours] / found[case][vips]
    a, b, before = sizes[size]
    rel = f"{a / before:.4f}" if before else "-"
    print(f"| {label} | {t:.2f} | {target:.2f} | {a / b:.4f} ({a} / {b}) | 1.01 | {rel} |")
if any("(baseline)" in k for c in found.values() for k in c):
    print("\n| case | skivcrop / baseline, time |")
    print("|---|---|")
    for case, r in found.items():
        for k, v in r.items():
            if k.endswith(" (baseline)") and k[:-11] in r:
                print(f"| {case} | {r[k[:-11]] / v:.2f} |")
if "png-trim-1cpu" in found:
    r = found["png-trim-1cpu"]
    print(f"\npng-trim, one processor: skivcrop takes {r['1 processor: skivcrop'] / r['1 processor: convert (level 6, adaptive)']:.2f}"
          f" of convert's time at level 6, {r['1 processor: skivcrop'] / r['1 processor: convert (its default)']:.2f} "
          "at its default (at most 0.60)")
if "screen-crop-cpus" in found:
    r = found["screen-crop-cpus"]
    print(f"\nscreen-crop: all processors take {r['all processors: skivcrop'] / r['2 processors: skivcrop']:.2f} of the "
          f"time on two (at most 1.00), one {r['1 processor: skivcrop'] * 1e3:.1f} ms")
if "png-crop-wine" in found:
    r = found["png-crop-wine"]
    up = r["Wine: start-up (a tiny BMP)"]
    for label, wine, native in (("all processors", "Wine: skivcrop.exe", "native: skivcrop"),
                                ("one processor", "Wine, 1 processor: skivcrop.exe", "native, 1 processor: skivcrop")):
        print(f"\npng-crop under Wine, {label}: {r[wine] / r[native]:.2f} times the native time, "
              f"{(r[wine] - up) / r[native]:.2f} without Wine's start-up of {up * 1e3:.0f} ms")
if "jpeg-crop" in found:
    r = found["jpeg-crop"]
    print(f"\njpeg-crop: skivcrop takes {r['skivcrop'] / r['convert (level 6, adaptive)']:.2f} of convert's time "
          "(at most 0.60)")
path = os.path.join(out, "jpeg-open.json")
if os.path.exists(path):
    r = {x["command"]: x["mean"] for x in json.load(open(path))["results"]}
    wine = (r["Wine: 10 photos"] - r["Wine: 10 tiny"]) / 10
    native = (r["native: 10 photos"] - r["native: 10 tiny"]) / 10
    print(f"\njpeg-open: decoding the 4000 x 3000 JPEG takes {wine * 1e3:.1f} ms under Wine, {native * 1e3:.1f} ms "
          f"natively: {wine / native:.2f} times (at most 1.50)")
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
  bash "$top/scripts/bench-batch.sh" "${batch_args[@]}" || mismatches=$((mismatches + 1))
fi
if ((mismatches)); then
  echo "bench: $mismatches output pair(s) differ, see $out/verify.txt and $out/batch.md" >&2
  exit 1
fi
