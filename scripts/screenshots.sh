#!/usr/bin/env bash
# Makes the README's screenshots again from the real program under Xvfb, in the
# project's Wine prefix: the main window with a selection, the batch dialog and
# the log window after a run, as small palette PNGs in docs/screenshots/ (the
# end-to-end driver's disabled ReadmeShots test drives skiv for them).
#   scripts/screenshots.sh [--dialogs DIR]
# With --dialogs, DIR gets instead a PNG of every dialog as the end-to-end tests
# show it (range, margin, batch, conditions, log after a run and after 中止, overwrite question, About) and
# of the screens around them: for looking at the dialogs after a change.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dialogs=
case "${1:-}" in
  "") ;;
  --dialogs) dialogs=${2:?--dialogs needs a folder}; mkdir -p "$dialogs"; dialogs=$(cd "$dialogs" && pwd) ;;
  -h|--help) echo "usage: scripts/screenshots.sh [--dialogs DIR]"; exit 0 ;;
  *) echo "usage: scripts/screenshots.sh [--dialogs DIR]" >&2; exit 2 ;;
esac

bash "$top/scripts/build.sh" windows
. "$top/scripts/wine-env.sh"
raw=$(mktemp -d)
trap 'skiv_cleanup; rm -rf "$raw"' EXIT
skiv_start_xvfb
skiv_wine_prefix

if [ -n "$dialogs" ]; then
  filter='SkivTest.RubberBand*:SkivTest.MarginRemoval*:BatchTest.FolderRun*:BatchTest.Conditions*:BatchTest.StopDuring*:SkivTest.AboutBox*'
  out=$dialogs
else
  filter='ReadmeShots.*'
  out="$top/docs/screenshots"
fi
log="$raw/e2e.log"
if ! SKIV_SHOTS="Z:${raw//\//\\}" skiv_wine 600 "$top/build/windows/tests/skiv_e2e.exe" \
    --gtest_also_run_disabled_tests --gtest_filter="$filter" >"$log" 2>&1; then
  tr -d '\r' <"$log" | grep -E -A8 '^\[  FAILED  \]|Failure' | head -60 >&2
  echo "screenshots.sh: the driver failed; nothing was written" >&2
  exit 1
fi
shopt -s nullglob
shots=("$raw"/*.bmp)
((${#shots[@]})) || { echo "screenshots.sh: the driver wrote no screenshot" >&2; exit 1; }
mkdir -p "$out"
for f in "${shots[@]}"; do
  png="$out/$(basename "${f%.bmp}").png"
  # A palette of 64 colours keeps them small; the dialogs have fewer anyway.
  convert "$f" +dither -colors 64 -strip "PNG8:$png"
  echo "$png: $(stat -c %s "$png") bytes"
done
