#!/usr/bin/env bash
# Every command README.md shows in a code block starts as written. A command is
# a line of a block, or in a block of a terminal session the lines after "$ ";
# a line that goes on from one ending in "\" or "|" is part of the one before.
# Its first word decides what is checked:
#
#   a path in the repository (scripts/dist.sh)   the file is committed and checked
#                                                out with its run bit, and
#                                                "FILE --help" exits 0 with its usage
#   skivcrop                                     the native build's skivcrop --help
#                                                exits 0 with its usage
#   any other program (find, parallel)           not the project's: listed, not run
#
# Usage: scripts/check-readme-commands.sh [README]   exit 1 when a command does not start.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
readme=${1:-$top/README.md}
case "$readme" in /*) ;; *) readme="$PWD/$readme" ;; esac
cd "$top" || exit 1

# One command a line, as README writes it.
commands() {
  awk '
    /^```/ {
      if (inblock) { flush(); inblock = 0 } else { inblock = 1; n = 0; session = 0 }
      next
    }
    inblock { line[++n] = $0; if ($0 ~ /^\$ /) session = 1 }
    function flush(   i, s, cont) {
      cont = 0
      for (i = 1; i <= n; i++) {
        s = line[i]
        if (session) { if (s !~ /^\$ /) { cont = 0; continue } sub(/^\$ /, "", s) }
        else if (cont) { cont = (s ~ /[\\|][[:space:]]*$/); continue }
        cont = (s ~ /[\\|][[:space:]]*$/)
        if (s ~ /^[[:space:]]*$/) continue
        print s
      }
    }
  ' "$readme"
}

bad=0
checked=0
declare -A seen=()
others=()
while IFS= read -r cmd; do
  read -r word _ <<<"$cmd"
  [ -n "$word" ] && [ -z "${seen[$word]+x}" ] || continue
  seen[$word]=1
  case $word in
    */*)
      if [ ! -f "$word" ]; then
        echo "README runs $word, which is not in the repository"; bad=1; continue
      fi
      mode=$(git ls-files -s -- "$word" | awk '{ print $1 }')
      if [ "$mode" != 100755 ]; then
        echo "README runs $word, committed without its run bit (mode ${mode:-none}): \"$word\" fails with Permission denied"
        bad=1
      fi
      if [ ! -x "$word" ]; then
        echo "README runs $word, checked out without its run bit"; bad=1; continue
      fi
      exe=$word
      ;;
    skivcrop) exe=build/native/skivcrop ;;
    *) others+=("$word"); continue ;;
  esac
  checked=$((checked + 1))
  out=$(timeout -k 5 60 "./${exe#./}" --help </dev/null 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || ! grep -qi '^usage:' <<<"$out"; then
    echo "README runs $word: \"$word --help\" exits $rc: $(head -3 <<<"$out")"; bad=1
  else
    echo "starts: $word"
  fi
done < <(commands)

((${#others[@]})) && echo "not the project's, not run: ${others[*]}"
if [ $bad -eq 0 ] && [ $checked -gt 0 ]; then
  echo "README commands: all $checked start as written"
else
  [ $checked -gt 0 ] || echo "README commands: no command of the project found in $readme"
  echo "README commands: check failed"
  exit 1
fi
