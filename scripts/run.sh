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
# The window is up when the waiting tool finds the frame in the same desktop.
skiv_wine 60 explorer /desktop=skiv,1024x768 "$top/build/windows/tests/skiv_waitwindow.exe" 30000 >/dev/null 2>&1 || true
# The first start after a change of the prefix may still be drawing the desktop:
# take the picture again until the screen is no longer blank.
for i in 1 2 3 4 5 6 7 8 9 10; do
  sleep 1
  import -window root "$shot"
  mean=$(/usr/bin/convert "$shot" -format '%[fx:mean]' info: 2>/dev/null || echo 1)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' && break
done
skiv_wine 30 explorer /desktop=skiv,1024x768 "$top/build/windows/tests/skiv_waitwindow.exe" 10000 --close >/dev/null 2>&1 || true
wait "$app" 2>/dev/null || true
echo "screenshot: $shot"
