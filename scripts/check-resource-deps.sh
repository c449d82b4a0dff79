#!/usr/bin/env bash
# Fails when a file that the program's resource scripts include or embed is not
# among the dependencies the build gives the resource step, so that an
# incremental build would link old dialogs, ids or images.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$(ninja -C "$top/build/windows" -t query CMakeFiles/skiv.dir/res/skiv.rc.res 2>/dev/null) || {
  echo "no resource step in build/windows"; exit 1; }
bad=0
# "#include" of a project file, and every quoted file name that is embedded.
for f in $(grep -h -o -E '#include "[^"]+"|"[A-Za-z0-9_.]+\.(ico|bmp|manifest)"' "$top"/res/*.rc "$top"/res/*.rc2 |
           sed -E 's/#include //; s/"//g' | sort -u); do
  if ! printf '%s\n' "$deps" | grep -q -E "/(res/|ui/)?$f\$"; then
    echo "the resource step does not depend on $f"; bad=1
  fi
done
# resource.h's own project includes.
for f in $(grep -h -o -E '#include "[^"]+"' "$top/res/resource.h" | sed -E 's/#include //; s/"//g'); do
  printf '%s\n' "$deps" | grep -q -F "/$f" || { echo "the resource step does not depend on $f"; bad=1; }
done
[ "$bad" -eq 0 ] && echo "the resource step depends on every file it reads"
exit "$bad"
