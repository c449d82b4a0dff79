#!/usr/bin/env bash
# Builds what is out of date and starts skiv.exe under Wine.
#   scripts/run.sh [--screenshot FILE.png] [PICTURE]
# Without a DISPLAY a private Xvfb is started (and ended afterwards). With
# --screenshot the screen is captured once the window is up, then the program is
# closed and the script exits 0. When the window never appears the script says
# so and exits 1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
shot=
picture=
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) shot=${2:?--screenshot needs a file name}; shift 2 ;;
    --screenshot=*) shot=${1#*=}; shift ;;
    -h|--help) echo "usage: scripts/run.sh [--screenshot FILE.png] [PICTURE]"; exit 0 ;;
    *) picture=$1; shift ;;
  esac
done
[ -n "$shot" ] && case "$shot" in /*) ;; *) shot="$PWD/$shot" ;; esac
[ -n "$picture" ] && [ -e "$picture" ] && picture=$(cd "$(dirname "$picture")" && pwd)/$(basename "$picture")

bash "$top/scripts/build.sh" windows
. "$top/scripts/wine-env.sh"
trap skiv_cleanup EXIT
own_display=
[ -z "${DISPLAY:-}" ] && own_display=1
skiv_start_xvfb
skiv_wine_prefix

exe="$top/build/windows/skiv.exe"
args=()
[ -n "$picture" ] && args+=("$(timeout 30 winepath -w "$picture")")

desktop=(explorer /desktop=skiv,1024x768)
if [ -z "$shot" ]; then
  # A private screen has no window manager: Wine's own desktop gives the frames.
  [ -n "$own_display" ] || desktop=()
  skiv_wine 86400 "${desktop[@]}" "$exe" "${args[@]}" &
else
  skiv_wine 120 "${desktop[@]}" "$exe" "${args[@]}" &
fi
app=$!
# The window is up when the X tree holds a window captioned "skiv" or
# "... - skiv". (Asking from a second Wine process could race the desktop's
# creation on a fresh prefix.)
up=
for i in $(seq 1 600); do
  if xwininfo -root -tree 2>/dev/null | grep -q -E '"(skiv|.* - skiv)": \("skiv\.exe"'; then up=1; break; fi
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$up" ]; then
  if kill -0 "$app" 2>/dev/null; then
    echo "run.sh: the skiv window did not appear within 60 s" >&2
    kill "$app" 2>/dev/null || true
  else
    echo "run.sh: skiv ended before its window appeared" >&2
  fi
  wait "$app" 2>/dev/null || true
  exit 1
fi
if [ -z "$shot" ]; then
  wait "$app" 2>/dev/null || true
  exit 0
fi

# Give the first paint a moment, and take the picture again while the desktop is
# still blank.
for i in $(seq 1 20); do
  sleep 1
  import -window root "$shot"
  mean=$(/usr/bin/convert "$shot" -format '%[fx:mean]' info: 2>/dev/null || echo 1)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' && break
done
skiv_wine 30 explorer /desktop=skiv,1024x768 "$top/build/windows/tests/skiv_waitwindow.exe" 10000 --close >/dev/null 2>&1 || true
wait "$app" 2>/dev/null || true
echo "screenshot: $shot"
