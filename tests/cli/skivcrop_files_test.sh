#!/usr/bin/env bash
# Whole-process checks of skivcrop against hostile files and folders, natively and
# (through Wine) the Windows build:
#   tests/cli/skivcrop_files_test.sh "COMMAND"   e.g. build/native/skivcrop or "wine build/windows/skivcrop.exe"
# Several processes writing into one folder, closed standard streams, the
# permissions of a replaced output, FIFOs and device names, the program's own
# leftovers, links to folders, and names the Windows code page cannot hold.
check_name=skivcrop-files
# A time limit on every run: a run that blocks is a failure, not a hung check.
limit=60
. "$(dirname "$0")/lib.sh" || exit 1
sel=1,1,6,5

# ---- several processes into one folder: 4 runs of 4 workers, 400 pictures each,
# every output overwritten, and each must hold the crop of its own source with no
# temporary left. Natively the runs get one address layout (setarch -R), as
# without address randomisation: a temporary's name must not depend on it. Names
# that two runs share meet only when their writes overlap, so the check is made
# SKIV_COLLIDE_ROUNDS times (2 unless set).
same_layout=
[ -z "$windows" ] && setarch -R true 2>/dev/null && same_layout="setarch -R"
for k in 0 1 2 3; do mkdir src$k; $pictures pngs src$k $((k * 400)) 400; done
# From the second round on, every output is there already and is replaced.
mkdir shared
for round in $(seq 1 "${SKIV_COLLIDE_ROUNDS:-2}"); do
  check
  pids=()
  for k in 0 1 2 3; do
    timeout -k 5 300 $same_layout $cmd --batch --rect $sel --out shared --overwrite all --jobs 4 --folder src$k \
      >log$k.raw 2>&1 </dev/null &
    pids+=($!)
  done
  codes=
  for pid in "${pids[@]}"; do wait "$pid"; codes="$codes $?"; done
  [ "$codes" = " 0 0 0 0" ] || fail "four runs into one folder, round $round: exits$codes"
  $pictures crops shared bmp $sel src0 src1 src2 src3 >problems.txt ||
    fail "four runs into one folder, round $round: $(wc -l <problems.txt) outputs wrong: $(head -5 problems.txt | tr '\n' ';')"
done
# Names that the runs above share meet only when their writes happen to overlap;
# two runs with one address layout, one after the other, show it every time: no
# temporary's name of one is a name of the other's (natively, through strace).
if [ -n "$same_layout" ]; then
  check
  mkdir traced
  for k in 0 1; do
    strace -f -qq -e trace=openat -o trace$k.txt $same_layout $cmd --batch --rect $sel --out traced --overwrite all \
      --jobs 4 --folder src0 >/dev/null 2>&1 </dev/null
    grep -h -o '"traced/~skv[^"]*"' trace$k.txt | sort -u >names$k.txt
  done
  [ "$(wc -l <names0.txt)" -ge 400 ] && [ "$(wc -l <names1.txt)" -ge 400 ] && [ -z "$(comm -12 names0.txt names1.txt)" ] ||
    fail "two runs with one layout: $(wc -l <names0.txt) and $(wc -l <names1.txt) temporaries, in both: $(comm -12 names0.txt names1.txt | head -3 | tr '\n' ' ')"
  rm -rf traced
elif [ -z "$windows" ]; then
  not_run "two runs with one address layout name their temporaries apart (no setarch -R)"
else
  not_run "two runs name their temporaries apart (strace of the native build)"
fi
rm -rf src1 src2 src3 shared

# ---- --overwrite never from two machines into one folder: the README's GNU
# parallel recipe, with the BMPs in one block and the PNGs of the same names in
# the other, both cropped to PNG. For each output exactly one run may save (the
# other finds it there, before or during its own save, and skips), and the file
# holds the crop of the source whose log says OK. Collisions come when both runs
# reach a name together, so the check is made SKIV_NEVER_ROUNDS times (2 unless
# set); the deterministic check of the rule is the unit test BatchLateOutput.
mkdir pairs
$pictures bmps pairs 0 300
$pictures pngs pairs 0 300
for round in $(seq 1 "${SKIV_NEVER_ROUNDS:-2}"); do
  check
  rm -rf never; mkdir never
  { ls pairs/*.bmp; ls pairs/*.png; } |
    timeout -k 5 300 parallel --pipe -N 300 -k -S 2/:,2/: \
      $cmd --batch --rect $sel --format png --out never --overwrite never --jobs 8 --files-from - >never.raw 2>never.err
  r=$?
  if [ -n "$windows" ]; then iconv -f CP932 -t UTF-8 never.raw | tr -d '\r' >never.txt; else cp never.raw never.txt; fi
  [ "$r" = 0 ] && $pictures owners never png $sel never.txt >problems.txt ||
    fail "--overwrite never from two runs, round $round: exit $r, $(wc -l <problems.txt) outputs wrong: $(head -3 problems.txt | tr '\n' ';')"
done
rm -rf pairs never

# ---- closed standard streams: each is the null device, in both builds. Under
# Wine a closed descriptor is taken by Wine's own files before the program
# starts, its connection to the wine server among them, once that server runs:
# a process of this check's keeps it running throughout, so that every run below
# starts that way. A message or a log line written there would end the run at
# once with status 0, its files half done.
if [ -n "$windows" ]; then
  { echo $BASHPID >server-keeper.pid; exec sleep 3600; } | wine cmd /c "set /p x=" >/dev/null 2>&1 &
  server_keeper=$!
  timeout 60 wine cmd /c exit >/dev/null 2>&1
fi
for closed in ">&- <&-" ">&- 2>&-" "<&- >&- 2>&-"; do
  check
  rm -rf closed; mkdir closed
  eval "timeout -k 5 120 $cmd --batch --rect $sel --out closed --format png --overwrite all --jobs 8 --folder src0 $closed"
  r=$?
  [ "$r" = 0 ] && $pictures crops closed png $sel src0 >problems.txt ||
    fail "a batch with $closed: exit $r, $(wc -l <problems.txt) outputs wrong: $(head -3 problems.txt | tr '\n' ';')"
  check
  eval "timeout -k 5 60 $cmd --info missing.png $closed"
  r=$?
  [ "$r" = 1 ] || fail "--info of a missing file with $closed: exit $r, expected 1"
done
check
timeout -k 5 60 $cmd --info src0/s0001.png <&- 2>&- >info.txt
[ "$(tr -d '\r' <info.txt)" = "8 6 24 15 12" ] || fail "closed standard input and error: --info printed '$(cat info.txt)'"
if [ -n "$windows" ]; then
  kill "$(cat server-keeper.pid)"
  wait "$server_keeper"
fi
if [ -z "$windows" ]; then
  # Started without standard input and error, a run has both on the null device
  # once it is under way, so that no file it opens takes their place (and gets
  # a message written into it). midway.py looks while the run is held by its log.
  check
  rm -rf closed; mkdir closed
  python3 "$top/tests/cli/midway.py" --closed 0,2 fds '...OK' log.raw -- \
    $cmd --batch --rect $sel --out closed --format png --jobs 2 --folder src0 >fds.txt
  r=$?
  set -- $(head -1 fds.txt)
  [ $# = 2 ] && [ $(($1 + $2)) -lt "$(wc -c <log.raw)" ] ||
    fail "closed standard input and error: the run could have ended before the look: $(head -1 fds.txt), log $(wc -c <log.raw) bytes"
  [ "$r" = 0 ] && [ "$(sed -n '2p;4p' fds.txt | tr '\n' ';')" = "0 /dev/null;2 /dev/null;" ] ||
    fail "closed standard input and error: exit $r, descriptors $(tail -n +2 fds.txt | tr '\n' ';')"
  $pictures crops closed png $sel src0 >problems.txt ||
    fail "closed standard input and error: $(wc -l <problems.txt) outputs wrong: $(head -5 problems.txt | tr '\n' ';')"
fi
rm -rf src0 closed

# ---- the permissions of a replaced output
$pictures bmp in.bmp 8 6
if [ -z "$windows" ]; then
  # Natively the replacement keeps the old file's permission bits.
  for mode in 600 640 604 664; do
    check
    echo old >priv.bmp; chmod $mode priv.bmp
    run --rect $sel in.bmp priv.bmp
    [ "$(rc)" = 0 ] && [ "$(stat -c %a priv.bmp)" = $mode ] && [ "$(dump priv.bmp)" = "$(dump in.bmp $sel)" ] ||
      fail "mode $mode replaced: exit $(rc), mode $(stat -c %a priv.bmp)"
    check
    mkdir -p bout; echo old >bout/in.bmp; chmod $mode bout/in.bmp
    run --batch --rect $sel --out bout --overwrite all in.bmp
    [ "$(rc)" = 0 ] && [ "$(stat -c %a bout/in.bmp)" = $mode ] || fail "mode $mode replaced by a batch: exit $(rc), mode $(stat -c %a bout/in.bmp)"
  done
  check
  rm -f new.bmp
  ( umask 027; timeout -k 5 60 $cmd --rect $sel in.bmp new.bmp )
  [ "$(stat -c %a new.bmp)" = 640 ] || fail "a new output under umask 027: mode $(stat -c %a new.bmp)"
  # A read-only output in a folder the process may write is refused, by the
  # single-file crop and by a batch, though a rename would replace it; a writable
  # one beside it is replaced. Root may write any file, so as root the runs are
  # made as the user nobody, in a folder of its own.
  user=
  if [ "$(id -u)" = 0 ]; then
    user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    $user true 2>/dev/null || user=none
  fi
  if [ "$user" = none ]; then
    not_run "a read-only output (no unprivileged user to run as)"
  else
    mkdir -p ro/bout
    cp in.bmp ro/
    for f in ro/locked.bmp ro/open.bmp ro/bout/in.bmp; do echo old >$f; done
    chmod 444 ro/locked.bmp ro/bout/in.bmp
    if [ -n "$user" ]; then chmod 711 "$work"; chown -R nobody:nogroup ro; fi
    check
    via=$user run --rect $sel ro/in.bmp ro/locked.bmp
    [ "$(rc)" = 1 ] && [ "$(cat err.txt)" = "ファイルを開く事ができません" ] && [ "$(cat ro/locked.bmp)" = old ] ||
      fail "read-only output${user:+ as nobody}: exit $(rc) '$(cat err.txt)', now $(head -c 2 ro/locked.bmp)"
    check
    via=$user run --rect $sel ro/in.bmp ro/open.bmp
    [ "$(rc)" = 0 ] && [ "$(dump ro/open.bmp)" = "$(dump in.bmp $sel)" ] ||
      fail "writable output beside it${user:+ as nobody}: exit $(rc) '$(cat err.txt)'"
    check
    via=$user run --batch --rect $sel --out ro/bout --overwrite all ro/in.bmp
    [ "$(rc)" = 1 ] && [ "$(cat ro/bout/in.bmp)" = old ] && [ "$(ls -A ro/bout)" = in.bmp ] ||
      fail "read-only output of a batch${user:+ as nobody}: exit $(rc): $(cat out.txt)"
  fi
else
  # A read-only output is refused by its attribute, also for a process whose
  # rights would let it write the file (root under Wine).
  check
  echo old >ro.bmp
  timeout 60 wine attrib +R ro.bmp >/dev/null 2>&1
  run --rect $sel in.bmp ro.bmp
  [ "$(rc)" = 1 ] && [ "$(cat err.txt)" = "ファイルを開く事ができません" ] && [ "$(cat ro.bmp)" = old ] ||
    fail "read-only output: exit $(rc) '$(cat err.txt)', now $(head -c 2 ro.bmp)"
  check
  mkdir -p bout; echo old >bout/in.bmp
  timeout 60 wine attrib +R bout/in.bmp >/dev/null 2>&1
  run --batch --rect $sel --out bout --overwrite all in.bmp
  [ "$(rc)" = 1 ] && [ "$(cat bout/in.bmp)" = old ] && ! ls -a bout | grep -q -i '\.tmp$' ||
    fail "read-only output of a batch: exit $(rc): $(cat out.txt)"
fi

# ---- special files: never a target of a folder, and named one, a failure with
# its message, at once
mkdir special out
$pictures bmp special/a.bmp 8 6
if [ -z "$windows" ]; then
  mkfifo special/y.bmp fifo.png
  mkdir elsewhere.bmp
  ln -s ../elsewhere.bmp special/link.bmp   # a link to a folder
  ln -s ../in.bmp special/pic.bmp           # a link to a picture is one
  ln -s nothing.bmp special/dangling.bmp
  named=fifo.png
  exp_targets="a pic"
  # The checks hold both FIFOs' writers, so that an open of one for reading would
  # succeed at once; no run may open either, not even to look and let go.
  special_run() {
    via="python3 $top/tests/cli/opens.py opens.txt fifo.png special/y.bmp --" run "$@"
    [ "$(cat opens.txt)" = "0 fifo.png"$'\n'"0 special/y.bmp" ] || fail "$*: opened a FIFO: $(tr '\n' ';' <opens.txt)"
  }
else
  # Wine lets the host folder hold names that Windows takes for devices.
  $pictures bmp special/com1.bmp 8 6
  $pictures bmp special/aux.bmp 8 6
  cp special/a.bmp com1.png
  named=com1.png
  exp_targets="a"
  # The name com1.png opens the device COM1 in any folder, a serial port of the
  # host or nothing at all, which fails to load whether the name is refused or
  # not. For these checks COM1 is a picture, so that only the name refused
  # before anything is opened makes them pass. The prefix's server links the
  # ports again whenever it starts: a process of this check's, reading from a
  # pipe that only a sleep of its own holds open, keeps it running until the
  # link is put back.
  com1_link=${WINEPREFIX:-$HOME/.wine}/dosdevices/com1
  # The link is made once the keeper has said it runs: the server has linked
  # the ports by then, and stays, however long Wine takes to start here.
  { echo $BASHPID >keeper-sleep.pid; exec sleep 3600; } | wine cmd /c "echo ready& set /p x=" >keeper.out 2>&1 &
  keeper=$!
  for _ in $(seq 1 600); do
    [ -s keeper-sleep.pid ] && grep -q ready keeper.out && break
    kill -0 $keeper 2>/dev/null || break
    sleep 0.1
  done
  grep -q ready keeper.out || fail "the keeper of the prefix's server did not start: $(head -c 200 keeper.out)"
  com1_before=$(readlink "$com1_link")
  ln -sfn "$work/com1.png" "$com1_link"
  [ "$(timeout 60 wine cmd /c type 'C:\com1.bmp' 2>/dev/null | head -c 2)" = BM ] ||
    not_run "$named as a device that reads as a picture (COM1 of the prefix could not be linked to one)"
  special_run() { run "$@"; }
fi
check
special_run --info $named
[ "$(rc)" = 1 ] && [ "$(cat err.txt)" = "ファイルを開く事ができません" ] || fail "--info $named: exit $(rc) '$(cat err.txt)'"
check
special_run --rect $sel $named out/x.bmp
[ "$(rc)" = 1 ] && [ ! -e out/x.bmp ] || fail "crop of $named: exit $(rc) '$(cat err.txt)'"
check
special_run --batch --rect $sel --out out --folder special --kind '*.*' --jobs 1
got=$(grep -o -- '-->.*' out.txt | sort | tr '\n' ' ')
exp=$(for n in $exp_targets; do echo "-->$(p out/$n.bmp)"; done | sort | tr '\n' ' ')
[ "$(rc)" = 0 ] && [ "$got" = "$exp" ] && [ "$(grep -c -v -E '^(\.\.\.| )' out.txt)" = "$(echo $exp_targets | wc -w)" ] ||
  fail "special files in a folder: exit $(rc):"$'\n'"$(cat out.txt)"
rm -f out/*
check
special_run --batch --rect $sel --out out --overwrite all $named special/a.bmp
exp="$named"$'\n'"...ファイルを開く事ができません"$'\n'"$(p special/a.bmp)-->$(p out/a.bmp)"$'\n'"...OK"$'\n'"...完了"$'\n'" 1個のファイルをセーブしました"
[ "$(rc)" = 1 ] && [ "$(cat out.txt)" = "$exp" ] || fail "special file named to a batch: exit $(rc):"$'\n'"$(cat out.txt)"
if [ -n "$windows" ]; then
  if [ -n "$com1_before" ]; then ln -sfn "$com1_before" "$com1_link"; else rm -f "$com1_link"; fi
  kill "$(cat keeper-sleep.pid)"
  wait "$keeper"
fi
rm -rf out special

# ---- the program's own leftovers (a killed run's temporaries, of this version
# and of the earlier name) are never targets, also of a run into its own folder
mkdir left
$pictures bmp left/a.bmp 8 6
printf 'BM\001\002' >left/~skv0000123400000007.tmp
printf 'BM\001\002' >left/~SKV0123456789ab.TMP
echo notes >left/~skvnotes.tmp
check
run --batch --rect $sel --out left --suffix _c --folder left --kind '*.*' --jobs 1
# A file of the user's that only looks like ours is a target as any other.
[ "$(rc)" = 1 ] && grep -q -x -F "$(p left/a.bmp)-->$(p left/a_c.bmp)" out.txt && grep -q -x -F "$(p left/~skvnotes.tmp)" out.txt &&
  ! grep -q -i '~skv0' out.txt && [ "$(tail -1 out.txt)" = " 1個のファイルをセーブしました" ] ||
  fail "leftovers as targets: exit $(rc):"$'\n'"$(cat out.txt)"
rm -rf left

# ---- a name the code page cannot hold (é under code page 932 in the Windows
# build): another file's name never stands for it
mkdir accents out
$pictures bmp accents/e.bmp 8 6 plain 1,1=0,0,255     # blue
$pictures bmp accents/é.bmp 8 6 plain 1,1=255,0,0     # red
check
run --batch --rect $sel --out out --folder accents --overwrite all --jobs 1
if [ -n "$windows" ]; then
  # é.bmp is listed as ?.bmp, which names no file, and failed with its own message.
  [ "$(rc)" = 1 ] && [ "$(grep -c -- '-->' out.txt)" = 1 ] && grep -q -x -F "$(p accents/e.bmp)-->$(p out/e.bmp)" out.txt &&
    grep -A1 -x -F "$(p 'accents/?.bmp')" out.txt | grep -q -x -F "...ファイル名に表せない文字が含まれています" &&
    [ "$(ls out)" = e.bmp ] && [ "$(dump out/e.bmp)" = "$(dump accents/e.bmp $sel)" ] ||
    fail "a name the code page cannot hold: exit $(rc), outputs $(ls out | tr '\n' ' '):"$'\n'"$(cat out.txt)"
else
  [ "$(rc)" = 0 ] && [ "$(dump out/e.bmp)" = "$(dump accents/e.bmp $sel)" ] && [ "$(dump out/é.bmp)" = "$(dump accents/é.bmp $sel)" ] ||
    fail "accented names: exit $(rc):"$'\n'"$(cat out.txt)"
fi

# ---- every other way a name comes in: the command line of both modes, --out,
# --folder, --like, --files-from's lines; and a name that ends in "." beside the
# one without, which Windows opens in its place. In the Windows build each fails
# with its own message and nothing else is read or written; natively they are
# names as any other.
rm -rf out; mkdir out
cp accents/e.bmp 'accents/b.bmp.'
$pictures bmp accents/b.bmp 8 6 plain 1,1=0,255,0     # green
cp accents/e.bmp out/e.bmp
printf '%s\r\n' "$(p accents/b.bmp.)" "$(p accents/b.bmp)" >list.txt
head -1 list.txt >list1.txt
lost=$(p 'accents/?.bmp')
if [ -n "$windows" ]; then
  cm="ファイル名に表せない文字が含まれています"; tm="ファイル名の末尾がピリオドか空白です"
  # What each door gives: its exit status, and standard error holding the text
  # (err), or the log being the text (log, standard error empty).
  while IFS='|' read -r what code stream text args; do
    check
    before=$(ls -l out | md5sum)
    eval "run $args"
    if [ "$stream" = err ]; then
      [ "$(rc)" = "$code" ] && grep -q -F -- "$text" err.txt && [ ! -s out.txt ]
    else
      [ "$(rc)" = "$code" ] && [ "$(cat out.txt)" = "${text//\\n/$'\n'}" ]
    fi || fail "$what: exit $(rc): $(head -1 err.txt) $(cat out.txt)"
    [ "$(ls -l out | md5sum)" = "$before" ] && [ "$(dump out/e.bmp)" = "$(dump accents/e.bmp)" ] ||
      fail "$what: the save folder changed: $(ls out | tr '\n' ' ')"
  done <<DOORS
a crop of é.bmp into é.bmp (e.bmp beside it)|1|err|accents/?.bmp: $cm|--rect $sel accents/é.bmp out/é.bmp
a crop of b.bmp. into b.bmp|1|err|accents/b.bmp.: $tm|--rect $sel accents/b.bmp. out/b.bmp
--info of é.bmp|1|err|accents/?.bmp: $cm|--info accents/é.bmp
é.bmp named to a batch|1|log|$lost\n...$cm\n...完了\n 0個のファイルをセーブしました|--batch --rect $sel --out out --overwrite all accents/é.bmp
b.bmp. named to a batch|1|log|$(p accents/b.bmp.)\n...$tm\n...完了\n 0個のファイルをセーブしました|--batch --rect $sel --out out --overwrite all accents/b.bmp.
b.bmp. in a list|1|log|$(p accents/b.bmp.)\n...$tm\n...完了\n 0個のファイルをセーブしました|--batch --rect $sel --out out --overwrite all --files-from list1.txt
a save folder é|1|err|--out: ?: $cm|--batch --rect $sel --out é --overwrite all accents/e.bmp
a save folder out.|1|err|--out: out.: $tm|--batch --rect $sel --out out. --overwrite all accents/e.bmp
a target folder accents.|1|err|--folder: accents.: $tm|--batch --rect $sel --out out --overwrite all --folder accents.
--like é.bmp|64|err|--like: accents/?.bmp: $cm|--batch --rect $sel --out out --like accents/é.bmp --same-size accents/e.bmp
DOORS
  check
  run --batch --rect $sel --out out --overwrite all --folder accents --kind '*.*' --jobs 1
  grep -A1 -x -F "$(p accents/b.bmp.)" out.txt | grep -q -x -F "...$tm" && [ "$(dump out/b.bmp)" = "$(dump accents/b.bmp $sel)" ] ||
    fail "b.bmp. in a folder: exit $(rc):"$'\n'"$(cat out.txt)"
else
  check
  run --batch --rect $sel --out out --overwrite all --files-from list.txt
  [ "$(rc)" = 0 ] && [ "$(dump out/b.bmp)" = "$(dump accents/b.bmp $sel)" ] && grep -q -F "$(p accents/b.bmp.)-->" out.txt ||
    fail "b.bmp. natively: exit $(rc):"$'\n'"$(cat out.txt)"
fi

# ---- where DLLs are looked for (Windows build): a plug-in that imports a DLL of
# its own, skivdep.dll, lying beside it, and a DLL of that name planted in the
# picture's folder, the current one. Each copy notes its loading beside itself;
# only the plug-in's may be loaded.
if [ -n "$windows" ]; then
  check
  plugins="$(dirname "${cmd#wine }")/tests/plugins"
  mkdir -p dll/plugs dll/pics
  cp "$plugins/dep/dep.spi" "$plugins/dep/skivdep.dll" dll/plugs/
  cp "$plugins/planted/skivdep.dll" dll/pics/
  python3 -c 'import sys; sys.stdout.buffer.write(b"P5\n3 2\n255\n" + bytes(range(6)))' >dll/pics/pic.pgm
  key='HKCU\Software\Vaskerol\Susie\Plug-in'
  old=$(timeout 30 wine reg query "$key" /v Path 2>/dev/null | tr -d '\r' | awk '/Path/ {sub(/.*REG_SZ[ \t]*/, ""); print}')
  timeout 30 wine reg add "$key" /v Path /d "$(timeout 30 winepath -w dll/plugs)" /f >/dev/null 2>&1
  info=$(cd dll/pics && timeout -k 5 60 $cmd --info pic.pgm 2>&1 | tr -d '\r')
  [ "$info" = "3 2 8 0 0" ] && [ -e dll/plugs/skivdep.dll.loaded ] && [ ! -e dll/pics/skivdep.dll.loaded ] ||
    fail "a DLL planted in the picture's folder: --info printed '$info'; loaded: $(cd dll && ls */*.loaded 2>/dev/null | tr '\n' ' ')"
  # Without its DLL beside it the plug-in cannot be loaded, and the planted one
  # is still never taken: the current folder is out of every search.
  check
  rm -f dll/plugs/skivdep.dll dll/*/*.loaded
  (cd dll/pics && timeout -k 5 60 $cmd --info pic.pgm >/dev/null 2>&1)
  r=$?
  [ "$r" = 4 ] && [ ! -e dll/pics/skivdep.dll.loaded ] ||
    fail "a DLL planted in the picture's folder, none beside the plug-in: exit $r; loaded: $(cd dll && ls */*.loaded 2>/dev/null | tr '\n' ' ')"
  if [ -n "$old" ]; then
    timeout 30 wine reg add "$key" /v Path /d "$old" /f >/dev/null 2>&1
  else
    timeout 30 wine reg delete "$key" /v Path /f >/dev/null 2>&1
  fi
  rm -rf dll
fi

summary
