#!/usr/bin/env bash
# Builds what is out of date and starts skiv.exe under Wine.
#   scripts/run.sh [--screenshot FILE.png] [PICTURE]
# Without a DISPLAY a private Xvfb is started (and ended afterwards). With
# --screenshot the screen is captured once the window is up, then the program is
# closed and the script exits 0.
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

if [ -z "$shot" ]; then
  if [ -n "$own_display" ]; then
    # A private screen has no window manager: Wine's own desktop gives the frames.
    skiv_wine 86400 explorer /desktop=skiv,1024x768 "$exe" "${args[@]}" || true
  else
    skiv_wine 86400 "$exe" "${args[@]}" || true
  fi
  exit 0
fi

skiv_wine 120 explorer /desktop=skiv,1024x768 "$exe" "${args[@]}" &
app=$!
# The window is up when the X tree of Wine's desktop holds a window captioned
# "skiv" or "... - skiv". (Asking from a second Wine process could race the
# desktop's creation on a fresh prefix.)
for i in $(seq 1 600); do
  xwininfo -root -tree 2>/dev/null | grep -q -E '"(skiv|.* - skiv)": \("skiv\.exe"' && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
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
