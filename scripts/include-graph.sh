#!/usr/bin/env bash
# Prints the include graph by folder: one line "FROM -> TO COUNT" for every pair
# of folders joined by at least one #include "TO/..." in a source or header of
# FROM, then checks it against the layers below and checks that no portable
# source reaches a Windows header:
#
#   app        may include everything below it
#   cli        batch, document, folder, formats, core, settings, res
#   batch      document, folder, formats, core, settings, ui, res
#   view       document, folder, formats, core, settings, ui, res
#   document   folder, formats, core, settings, ui, res
#   folder     formats, core, settings, ui, res
#   settings   formats, core, res
#   formats    core, res
#   core       res
#   ui         core, res (the thin framework knows none of the program's parts)
#   plugins    core, formats (the picture's layout and the plug-in interface, in
#              headers: the plug-ins are libraries of their own, linking none of it)
#   res        ui (resource.h checks the framework's own ids against its names)
#
# tests/ may include anything and is printed for the record only. "Portable"
# means every source without _win in its name outside ui/, and every header such
# a source reaches through the project's own includes; in the folders below the
# document (folder, formats, core, settings) a header without _win in its name
# must not include a Windows header either, whoever includes it.
#
# Usage: scripts/include-graph.sh [--no-check]   exit 1 when a check fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

declare -A allowed=(
  [app]="batch view document folder formats core settings ui res"
  [cli]="batch document folder formats core settings res"
  [batch]="document folder formats core settings ui res"
  [view]="document folder formats core settings ui res"
  [document]="folder formats core settings ui res"
  [folder]="formats core settings ui res"
  [settings]="formats core res"
  [formats]="core res"
  [core]="res"
  [ui]="core res"
  [plugins]="core formats"
  [res]="ui"
)
folders="app cli batch view document folder formats core settings ui res plugins tests"

sources() {
  for d in $folders; do
    [ -d "$d" ] && find "$d" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) 2>/dev/null
  done | LC_ALL=C sort
}

# "FILE TARGET" for every project include (the target is a path under the top).
project_includes() {
  local f
  while read -r f; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
      while read -r inc; do
        case $inc in */*) echo "$f $inc" ;; esac
      done
  done
}

edges=$(sources | project_includes)

echo "include graph by folder (from -> to, include lines):"
graph=$(echo "$edges" | awk 'NF == 2 {
    split($1, a, "/"); split($2, b, "/");
    if (a[1] != b[1]) n[a[1] " -> " b[1]]++
  } END { for (k in n) print k, n[k] }' | LC_ALL=C sort)
echo "$graph" | sed 's/^/  /'

[ "${1:-}" = "--no-check" ] && exit 0

bad=0
while read -r from _ to count; do
  [ -z "$from" ] && continue
  [ "$from" = tests ] && continue
  if [ -z "${allowed[$from]+x}" ]; then
    echo "unknown folder: $from -> $to"; bad=1; continue
  fi
  case " ${allowed[$from]} " in
    *" $to "*) ;;
    *)
      echo "not allowed: $from -> $to ($count):"
      echo "$edges" | awk -v f="$from/" -v t="$to/" 'index($1, f) == 1 && index($2, t) == 1 { print "    " $1 " includes " $2 }'
      bad=1
      ;;
  esac
done <<<"$graph"

# Portable closure: start from the portable sources, follow project includes.
declare -A portable=()
queue=()
while read -r f; do
  case $f in ui/*|tests/*|*_win.*) continue ;; esac
  case $f in *.cpp|*.c) portable[$f]=1; queue+=("$f") ;; esac
done < <(sources)
declare -A includes_of=()
while read -r f inc; do
  [ -n "$f" ] && includes_of[$f]+="$inc "
done <<<"$edges"
while [ ${#queue[@]} -gt 0 ]; do
  f=${queue[0]}; queue=("${queue[@]:1}")
  for inc in ${includes_of[$f]:-}; do
    [ -f "$inc" ] || continue
    if [ -z "${portable[$inc]+x}" ]; then portable[$inc]=1; queue+=("$inc"); fi
  done
done
winheaders='windows|winuser|wingdi|winbase|shellapi|shlobj|commdlg|commctrl|objbase|ole2|mmsystem'
for f in $(printf '%s\n' "${!portable[@]}" | LC_ALL=C sort); do
  if grep -Eiq "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($winheaders)\.h>" "$f"; then
    echo "portable file includes a Windows header: $f"; bad=1
  fi
  case $f in
    *_win.*) echo "portable source reaches Win32 glue: $f"; bad=1 ;;
  esac
done

for d in folder formats core settings; do
  [ -d "$d" ] || continue
  for f in $(find "$d" -type f -name '*.h' ! -name '*_win.h' | LC_ALL=C sort); do
    if grep -Eiq "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($winheaders)\.h>" "$f"; then
      echo "header with a portable name includes a Windows header: $f"; bad=1
    fi
  done
done

# A class whose members are defined in another folder depends on that folder at
# link time although no include shows it: the declaring folder must be allowed
# to depend on the defining one.
declare -A class_home=()
while read -r cls home; do
  [ -n "$cls" ] && class_home[$cls]=$home
done < <(for d in $folders; do
    [ "$d" = tests ] || [ ! -d "$d" ] && continue
    find "$d" -type f -name '*.h'
  done | xargs -r grep -HE '^(class|struct)[[:space:]]+C[A-Za-z0-9_]+([[:space:]]+final)?[[:space:]]*(:[^;]*)?\{' |
  sed -E 's#^([^/]+)/[^:]*:(class|struct)[[:space:]]+(C[A-Za-z0-9_]+).*#\3 \1#')
links=$(for d in $folders; do
    [ "$d" = tests ] || [ ! -d "$d" ] && continue
    find "$d" -type f -name '*.cpp'
  done | xargs -r grep -HoE '^([A-Za-z_][^(;=]*[^:A-Za-z0-9_])?(C[A-Za-z0-9_]+)::~?[A-Za-z_][A-Za-z0-9_]*(\[|\()' |
  sed -E 's#^([^/]+)/[^:]*:(.*[^:A-Za-z0-9_])?(C[A-Za-z0-9_]+)::.*#\3 \1#' | LC_ALL=C sort -u)
echo "members defined outside their class's folder (class: declared -> defined):"
while read -r cls where; do
  [ -z "$cls" ] && continue
  home=${class_home[$cls]:-}
  [ -z "$home" ] || [ "$home" = "$where" ] && continue
  echo "  $cls: $home -> $where"
  case " ${allowed[$home]:-} " in
    *" $where "*) ;;
    *) echo "not allowed: $cls is declared in $home/ and defined in $where/"; bad=1 ;;
  esac
done <<<"$links"

if [ $bad -eq 0 ]; then echo "include graph: only allowed arrows"; else echo "include graph: check failed"; fi
exit $bad
