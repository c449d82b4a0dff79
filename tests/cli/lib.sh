# Sourced by the whole-process checks of skivcrop: the command under test (the
# native build, or "wine build/windows/skivcrop.exe"), a work folder of the
# check's own, and the helpers every check uses. Before sourcing, set
# `check_name` (the check's name in its summary and in its work folder's) and
# `limit` (seconds a single run may take before it counts as hung). The checks
# make and remove their files where they stand: nothing runs unless the work
# folder is made and current.
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cmd=$1
case "$cmd" in /*|wine*) ;; *) cmd="$top/$cmd" ;; esac
case "$cmd" in "wine "*) cmd="wine $top/${cmd#wine }"; windows=1 ;; *) windows= ;; esac
pictures="python3 $top/tests/cli/pictures.py"
# Under the build folder: other jobs on the machine may clear the shared temporary folder.
mkdir -p "$top/build"
work=$(mktemp -d "$top/build/cli-$check_name.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

if [ -n "$windows" ]; then sep='\'; else sep=/; fi
fails=0
checks=0
notrun=()
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
check() { checks=$((checks + 1)); }
# A check this build cannot make, named in the summary.
not_run() { notrun+=("$1"); }
# A run of the command; `via` may name a command to run it through (another
# user, a count of its opens).
via=
run() { $via timeout -k 5 "$limit" $cmd "$@" >out.raw 2>err.raw </dev/null; echo $? >rc.txt; decode; }
run_stdin() { local input=$1; shift; timeout -k 5 "$limit" $cmd "$@" >out.raw 2>err.raw <"$input"; echo $? >rc.txt; decode; }
# The texts as UTF-8 with plain line breaks, whatever the build.
decode() {
  if [ -n "$windows" ]; then
    iconv -f CP932 -t UTF-8 out.raw | tr -d '\r' >out.txt
    iconv -f CP932 -t UTF-8 err.raw | tr -d '\r' >err.txt
  else
    cp out.raw out.txt; cp err.raw err.txt
  fi
}
rc() { cat rc.txt; }
dump() { $pictures dump "$@" 2>&1; }
# "a/b" with the build's separator.
p() { local s=$1; echo "${s//\//$sep}"; }
# The last line: what passed, what this build could not check; the status.
summary() {
  local n
  for n in "${notrun[@]}"; do echo "not run here: $n"; done
  [ "$fails" -eq 0 ] && echo "$check_name: all $checks checks passed, ${#notrun[@]} not run here"
  exit $((fails > 0))
}
