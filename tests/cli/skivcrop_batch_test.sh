#!/usr/bin/env bash
# Whole-process checks of skivcrop --batch, natively and (through Wine) the Windows build:
#   tests/cli/skivcrop_batch_test.sh "COMMAND"   e.g. build/native/skivcrop or "wine build/windows/skivcrop.exe"
# Fixtures are made here; paths are relative so that they mean the same under Wine.
# The Windows build writes Shift-JIS and "\" between folder and name; the native
# one UTF-8 and "/".
check_name=skivcrop-batch
limit=120
. "$(dirname "$0")/lib.sh" || exit 1

# ---- fixtures: 8 x 6 pictures with a 2-pixel white border, the selection 2,2,5,4 inside it
mkdir in out in/sub empty
for n in a b c; do $pictures bmp in/$n.bmp 8 6; done
$pictures bmp in/wide.bmp 10 6              # another size
$pictures bmp8 in/deep.bmp 8 6              # another depth, the same pixels
$pictures bmp in/ring.bmp 8 6 border 1,1=1,2,3   # differs on the ring around the selection
$pictures bmp in/far.bmp 8 6 border 7,5=1,2,3    # differs outside the ring only
printf 'BM1234' >in/broken.bmp
echo notes >in/notes.txt
$pictures bmp in/sub/inner.bmp 8 6
run in/a.bmp in/a.png >/dev/null              # a PNG through the single-file crop
[ -f in/a.png ] || fail "fixture: no PNG made ($(cat err.txt))"
sel=2,2,5,4

# ---- usage errors: exit 64, a message naming the option, nothing written
while IFS='|' read -r name args; do
  check
  eval "run $args"
  if [ "$(rc)" != 64 ] || ! grep -q -F -- "$name" err.txt || [ -n "$(ls out)" ]; then
    fail "usage error '$args': exit $(rc), expected 64 naming $name: $(head -1 err.txt)"
  fi
done <<EOF
--bogus|--batch --rect $sel --out out in/a.bmp --bogus
--rect|--batch --out out in/a.bmp
--rect|--batch --rect 1,2 --out out in/a.bmp
--rect|--batch --rect 5,2,2,4 --out out in/a.bmp
--rect|--batch --out out in/a.bmp --rect
--out|--batch --rect $sel in/a.bmp
--out|--batch --rect $sel --out '' in/a.bmp
--folder|--batch --rect $sel --out out
--folder|--batch --rect $sel --out out --folder in in/a.bmp
--folder|--batch --rect $sel --out out --folder ''
--kind|--batch --rect $sel --out out --kind '*.bmp' in/a.bmp
--kind|--batch --rect $sel --out out --folder in --kind 'a|b'
--format|--batch --rect $sel --out out --format gif in/a.bmp
--trim|--batch --rect $sel --out out --trim 4 in/a.bmp
--trim|--batch --rect $sel --out out --trim x in/a.bmp
--jobs|--batch --rect $sel --out out --jobs 0 in/a.bmp
--jobs|--batch --rect $sel --out out --jobs two in/a.bmp
--overwrite|--batch --rect $sel --out out --overwrite maybe in/a.bmp
--overwrite|--batch --rect $sel --out out --overwrite ask in/a.bmp
--suffix|--batch --rect $sel --out out --suffix 'a;b' in/a.bmp
--suffix|--batch --rect $sel --out out --suffix 'a?' in/a.bmp
--same-*|--batch --rect $sel --out out --same-size in/a.bmp
--like|--batch --rect $sel --out out --like in/a.bmp in/b.bmp
--like|--batch --rect $sel --out out --like in/missing.bmp --same-size in/b.bmp
--same-ring|--batch --rect $sel --out out --like in/a.bmp --same-size --same-ring in/b.bmp
--same-outside|--batch --rect $sel --out out --like in/a.bmp --same-depth --same-outside in/b.bmp
--same-outside|--batch --rect $sel --out out --like in/a.bmp --same-depth --same-size --same-ring --same-outside in/b.bmp
--files-from|--batch --rect $sel --out out --files-from missing.txt
--files-from|--batch --rect $sel --out out --files-from list.txt --files-from list.txt
--null|--batch --rect $sel --out out --null in/a.bmp
--trim-tolerance|--batch --rect $sel --out out --trim-tolerance 12 in/a.bmp
--same-tolerance|--batch --rect $sel --out out --like in/a.bmp --same-size --same-tolerance 3 in/b.bmp
--same-tolerance|--batch --rect $sel --out out --like in/a.bmp --same-depth --same-size --same-ring --same-tolerance x in/b.bmp
--kind|--batch --rect $sel --out out --folder in --kind 'a*.png'
--kind|--batch --rect $sel --out out --folder in --kind png
--kind|--batch --rect $sel --out out --folder in --kind '*.png ; *.bmp'
--kind|--batch --rect $sel --out out --folder in --kind '*.tar.gz'
--kind|--batch --rect $sel --out out --folder in --kind ';'
EOF
check
run --batch --help
[ "$(rc)" = 0 ] && grep -q -- '--files-from' out.txt && [ ! -s err.txt ] || fail "--help: exit $(rc)"
# A value may follow its option after "=".
check
run --batch --rect=$sel --out=out --format=png --trim=0 --dry-run in/a.bmp
[ "$(rc)" = 0 ] && [ "$(head -1 out.txt)" = "$(p in/a.bmp)-->$(p out/a.png)" ] && [ -z "$(ls out)" ] ||
  fail "--opt=value: exit $(rc): $(head -2 out.txt) $(head -1 err.txt)"

# ---- files mode: the log of each outcome in the order given, for one worker and several
expected_files() {
  cat <<EOF
$(p in/a.bmp)-->$(p out/a_s.bmp)
...OK
$(p in/broken.bmp)
...データが壊れています
$(p in/wide.bmp)-->$(p out/wide_s.bmp)
...OK
$(p in/b.bmp)-->$(p out/b_s.bmp)
...OK
$(p in/a.png)-->$(p out/a_s.bmp)
...Skip
$(p in/missing.bmp)
...ファイルを開く事ができません
...完了
 3個のファイルをセーブしました
EOF
}
for jobs in 1 3; do
  check
  rm -f out/*
  run --batch --rect $sel --out out --suffix _s --jobs $jobs in/a.bmp in/broken.bmp in/wide.bmp in/b.bmp in/a.png in/missing.bmp
  [ "$(rc)" = 1 ] || fail "files --jobs $jobs: exit $(rc), expected 1 (a file failed)"
  [ "$(cat out.txt)" = "$(expected_files)" ] || fail "files --jobs $jobs: log:"$'\n'"$(cat out.txt)"
  # a.bmp and a.png both make a_s.bmp: named before the first file, nothing else.
  [ "$(cat err.txt)" = "skivcrop: warning: 2 targets write $(p out/a_s.bmp): $(p in/a.bmp), $(p in/a.png)" ] ||
    fail "files --jobs $jobs: standard error: $(cat err.txt)"
  for n in a b wide; do
    [ "$(dump out/${n}_s.bmp)" = "$(dump in/$n.bmp $sel)" ] || fail "files --jobs $jobs: pixels of ${n}_s.bmp: $(dump out/${n}_s.bmp)"
  done
  [ "$(ls out | tr '\n' ' ')" = "a_s.bmp b_s.bmp wide_s.bmp " ] || fail "files --jobs $jobs: outputs $(ls out)"
done

# Every file saved or skipped on purpose: exit 0.
check
rm -f out/*
run --batch --rect $sel --out out in/a.bmp in/b.bmp
[ "$(rc)" = 0 ] && [ -f out/a.bmp ] && [ -f out/b.bmp ] || fail "clean run: exit $(rc) $(cat out.txt)"

# ---- existing outputs
echo "keep me" >out/a.bmp
cp out/a.bmp kept.bmp
for mode in never default; do
  check
  if [ $mode = never ]; then run --batch --rect $sel --out out --overwrite never in/a.bmp in/c.bmp
  else run --batch --rect $sel --out out in/a.bmp in/c.bmp; fi
  [ "$(rc)" = 0 ] || fail "--overwrite $mode: exit $(rc)"
  cmp -s out/a.bmp kept.bmp || fail "--overwrite $mode: an existing output was changed"
  exp="$(p in/a.bmp)-->$(p out/a.bmp)"$'\n'"...Skip"$'\n'"$(p in/c.bmp)-->$(p out/c.bmp)"$'\n'"...OK"$'\n'"...完了"$'\n'" 1個のファイルをセーブしました"
  [ "$(cat out.txt)" = "$exp" ] || fail "--overwrite $mode: log:"$'\n'"$(cat out.txt)"
  rm -f out/c.bmp
done
for jobs in 1 2; do
  check
  echo "old" >out/a.bmp; echo "old" >out/b.bmp
  run --batch --rect $sel --out out --overwrite all --jobs $jobs in/a.bmp in/b.bmp
  [ "$(rc)" = 0 ] && [ "$(dump out/a.bmp)" = "$(dump in/a.bmp $sel)" ] && [ "$(dump out/b.bmp)" = "$(dump in/b.bmp $sel)" ] ||
    fail "--overwrite all --jobs $jobs: exit $(rc) $(cat out.txt)"
  grep -q '^ 2個のファイルをセーブしました$' out.txt || fail "--overwrite all --jobs $jobs: count: $(cat out.txt)"
done

# ---- two targets with one output: the later one in target order writes last,
# however many workers take them
mkdir same same_out
: >same.txt
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
  $pictures bmp same/p$i.bmp 8 6
  $pictures bmp same/q$i.bmp 8 6 border 3,3=9,9,9
  run same/q$i.bmp same/p$i.png >/dev/null
  rm -f same/q$i.bmp
  printf 'same/p%d.bmp\nsame/p%d.png\n' $i $i >>same.txt
done
check
run --batch --rect $sel --out same_out --overwrite all --jobs 4 --files-from same.txt
[ "$(rc)" = 0 ] || fail "one output, two targets: exit $(rc) $(cat err.txt)"
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
  [ "$(dump same_out/p$i.bmp)" = "$(dump same/p$i.png $sel)" ] || { fail "one output, two targets: p$i.bmp is not the later target's crop"; break; }
done
# Standard error names each output that several targets write, before the first file.
check
[ "$(grep -c '^skivcrop: warning: 2 targets write ' err.txt)" = 12 ] &&
  grep -q -F -x "skivcrop: warning: 2 targets write $(p same_out/p7.bmp): $(p same/p7.bmp), $(p same/p7.png)" err.txt ||
  fail "one output, two targets: the warning: $(head -3 err.txt)"
check
run --batch --rect $sel --out out --overwrite all in/a.bmp in/b.bmp
[ "$(rc)" = 0 ] && [ ! -s err.txt ] || fail "no shared output: exit $(rc), standard error: $(cat err.txt)"
rm -f out/*

# ---- dry run: the same log, nothing written
rm -f out/*
run --batch --rect $sel --out out --suffix _s in/a.bmp in/broken.bmp in/wide.bmp in/b.bmp in/missing.bmp
cp out.txt real.txt
rm -f out/*
echo "old" >out/b_s.bmp
for jobs in 1 4; do
  check
  run --batch --rect $sel --out out --suffix _s --dry-run --overwrite all --jobs $jobs in/a.bmp in/broken.bmp in/wide.bmp in/b.bmp in/missing.bmp
  [ "$(rc)" = 1 ] && [ "$(cat out.txt)" = "$(cat real.txt)" ] || fail "--dry-run --jobs $jobs: exit $(rc), log:"$'\n'"$(cat out.txt)"
  [ "$(ls out)" = "b_s.bmp" ] && [ "$(cat out/b_s.bmp)" = old ] || fail "--dry-run --jobs $jobs: wrote $(ls out)"
done
rm -f out/*

# ---- target lists: --files-from FILE (CR LF lines, empty lines) and standard input
printf 'in/a.bmp\r\n\r\nin/b.bmp\r\n' >list.txt
printf 'in/c.bmp\nin/a.bmp\n' >list2.txt
for jobs in 1 2; do
  check
  run --batch --rect $sel --out out --jobs $jobs --files-from list.txt
  [ "$(rc)" = 0 ] && [ "$(head -1 out.txt)" = "$(p in/a.bmp)-->$(p out/a.bmp)" ] && [ "$(sed -n 3p out.txt)" = "$(p in/b.bmp)-->$(p out/b.bmp)" ] &&
    [ "$(tail -1 out.txt)" = " 2個のファイルをセーブしました" ] || fail "--files-from FILE --jobs $jobs: exit $(rc):"$'\n'"$(cat out.txt)"
  rm -f out/*
  check
  run_stdin list2.txt --batch --rect $sel --out out --jobs $jobs --files-from -
  [ "$(rc)" = 0 ] && [ "$(head -1 out.txt)" = "$(p in/c.bmp)-->$(p out/c.bmp)" ] && [ "$(dump out/c.bmp)" = "$(dump in/c.bmp $sel)" ] &&
    [ "$(tail -1 out.txt)" = " 2個のファイルをセーブしました" ] || fail "--files-from - --jobs $jobs: exit $(rc):"$'\n'"$(cat out.txt)"
  rm -f out/*
done

# ---- with one worker the source line goes out before the file is opened, so a
# file that takes long (or never ends) to read is named in the log meanwhile
if [ -n "$windows" ]; then
  not_run "the source line written before its file is opened (strace)"
else
  check
  strace -f -e trace=write,openat -o trace.txt $cmd --batch --rect $sel --out out --jobs 1 in/a.bmp >/dev/null 2>&1 </dev/null
  first=$(grep -n -E 'write\(1, "in/a.bmp"|openat\(.*"in/a.bmp"' trace.txt | head -1)
  case "$first" in *'write(1, "in/a.bmp", 8)'*) ;; *) fail "source line before the open: $(grep -E 'write\(1|in/a.bmp' trace.txt | head -3)" ;; esac
  rm -f out/*
fi

# ---- many large pictures side by side: the workers keep the pictures in memory
# within a budget, so a run with more workers than the 32-bit address space has
# room for pictures saves every file one worker could (24 of 60 MP, 4.3 GB)
if [ -z "$windows" ]; then
  not_run "pictures beyond the 32-bit address space (the 32-bit build)"
else
  mkdir large
  $pictures flatpng large/p01.png 7746 7746
  for i in $(seq -w 2 24); do cp large/p01.png large/p$i.png; done
  check
  run --batch --rect 0,0,100,100 --out out --folder large --overwrite all --jobs 24
  [ "$(rc)" = 0 ] && [ "$(ls out | wc -l)" = 24 ] && [ "$(tail -1 out.txt)" = " 24個のファイルをセーブしました" ] ||
    fail "24 large pictures with --jobs 24: exit $(rc), $(ls out | wc -l) saved:"$'\n'"$(grep -v -e OK -e '-->' out.txt | head -4)"
  rm -rf large out/*
fi

# ---- lists of names ended by NUL bytes (find -print0): read as lines they are
# a usage error naming the line, never one target of many; with --null the
# names in their order. A line longer than the longest path is refused too.
printf 'in/a.bmp\0in/c.bmp\0' >names0.txt
check
run --batch --rect $sel --out out --files-from names0.txt
[ "$(rc)" = 64 ] && grep -q -F -- '--files-from: names0.txt: line 1 holds a NUL byte' err.txt && [ -z "$(ls out)" ] ||
  fail "NUL in a line: exit $(rc): $(head -1 err.txt), wrote $(ls out)"
check
printf 'in/b.bmp\nin/a.bmp\0in/c.bmp\n' >mixed.txt
run --batch --rect $sel --out out --files-from mixed.txt
[ "$(rc)" = 64 ] && grep -q -F 'line 2 holds a NUL byte' err.txt && [ -z "$(ls out)" ] ||
  fail "NUL in line 2: exit $(rc): $(head -1 err.txt), wrote $(ls out)"
for jobs in 1 2; do
  check
  run --batch --rect $sel --out out --files-from names0.txt --null --jobs $jobs
  [ "$(rc)" = 0 ] && [ "$(head -1 out.txt)" = "$(p in/a.bmp)-->$(p out/a.bmp)" ] && [ "$(sed -n 3p out.txt)" = "$(p in/c.bmp)-->$(p out/c.bmp)" ] &&
    [ "$(dump out/a.bmp)" = "$(dump in/a.bmp $sel)" ] && [ "$(dump out/c.bmp)" = "$(dump in/c.bmp $sel)" ] ||
    fail "--null --jobs $jobs: exit $(rc):"$'\n'"$(cat out.txt)"
  rm -f out/*
done
check
printf 'in/a.bmp\0\0in/c.bmp\0' >empty-name.txt
run --batch --rect $sel --out out --files-from empty-name.txt --null
[ "$(rc)" = 64 ] && grep -q -F 'name 2 is empty' err.txt || fail "--null, an empty name: exit $(rc): $(head -1 err.txt)"
check
python3 -c 'print("a" * 5000)' >long.txt
run --batch --rect $sel --out out --files-from long.txt
[ "$(rc)" = 64 ] && grep -q -F 'line 1 is longer than the longest path' err.txt ||
  fail "a line longer than a path: exit $(rc): $(head -1 err.txt)"

# ---- folder mode: kinds, folders never taken, one worker and several print the same
check
run --batch --rect $sel --out out --folder in --jobs 1
cp out.txt folder1.txt
[ "$(rc)" = 1 ] || fail "folder: exit $(rc), expected 1 (broken.bmp)"
got=$(grep -o -- '-->.*' folder1.txt | sort | tr '\n' ' ')
exp=$(for n in a a b c deep far ring wide; do echo "-->$(p out/$n.bmp)"; done | sort | tr '\n' ' ')
[ "$got" = "$exp" ] || fail "folder: outputs $got, expected $exp"
grep -q -e 'notes' -e 'inner' folder1.txt && fail "folder: took a non-picture or a sub-folder: $(cat folder1.txt)"
# a.bmp and a.png both write a.bmp: the second finds it there and skips it.
grep -q '^\.\.\.Skip$' folder1.txt || fail "folder: the second a.bmp was not skipped"
rm -f out/*
for jobs in 2 8; do
  check
  run --batch --rect $sel --out out --folder in --jobs $jobs
  [ "$(rc)" = 1 ] && cmp -s out.txt folder1.txt || fail "folder --jobs $jobs: another log than one worker's:"$'\n'"$(diff folder1.txt out.txt)"
  rm -f out/*
done
check
run --batch --rect $sel --out out --folder in --kind '*.png' --format png
[ "$(rc)" = 0 ] && [ "$(cat out.txt)" = "$(p in/a.png)-->$(p out/a.png)"$'\n'"...OK"$'\n'"...完了"$'\n'" 1個のファイルをセーブしました" ] ||
  fail "--kind *.png: exit $(rc):"$'\n'"$(cat out.txt)"
[ "$(dump out/a.png)" = "$(dump in/a.bmp $sel)" ] || fail "--kind *.png: pixels $(dump out/a.png)"
rm -f out/*
# Patterns are lowered as the Open filter's are: *.BMP takes what *.bmp takes.
check
run --batch --rect $sel --out out --folder in --kind '*.bmp' --dry-run
cp out.txt lower.txt
run --batch --rect $sel --out out --folder in --kind '*.BMP;' --dry-run
[ "$(rc)" = 1 ] && cmp -s out.txt lower.txt && grep -q -F "$(p in/a.bmp)-->" out.txt ||
  fail "--kind *.BMP: exit $(rc):"$'\n'"$(diff lower.txt out.txt)"
check
run --batch --rect $sel --out out --folder in --kind '*.*' --dry-run
grep -q -x -F "$(p in/notes.txt)" out.txt && ! grep -q inner out.txt || fail "--kind *.*: $(cat out.txt)"
# A folder that cannot be listed is no empty folder: an error naming --folder.
long=$(printf 'd%.0s' $(seq 1 5000))
for folder in nosuchdir in/a.bmp "$long"; do
  check
  run --batch --rect $sel --out out --folder "$folder"
  [ "$(rc)" = 1 ] && grep -q -F -- '--folder' err.txt && [ ! -s out.txt ] ||
    fail "--folder ${folder:0:20}: exit $(rc), standard error: $(head -c 200 err.txt), log: $(cat out.txt)"
done
# A save folder that is not there (or is a file) fails before the first file,
# naming --out, rather than once for every file; also for a dry run.
for out in nosuchdir in/a.bmp; do
  for dry in "" --dry-run; do
    check
    run --batch --rect $sel --out "$out" $dry in/a.bmp in/b.bmp
    [ "$(rc)" = 1 ] && grep -q -F -- "--out: $(p $out)" err.txt && [ ! -s out.txt ] ||
      fail "--out $out $dry: exit $(rc), standard error: $(head -c 200 err.txt), log: $(cat out.txt)"
  done
done
for jobs in 1 2; do
  check
  run --batch --rect $sel --out out --folder empty --jobs $jobs
  [ "$(rc)" = 0 ] && [ "$(cat out.txt)" = "...対象となるファイルはありません"$'\n'"...完了"$'\n'" 0個のファイルをセーブしました" ] ||
    fail "empty folder --jobs $jobs: exit $(rc):"$'\n'"$(cat out.txt)"
done
# A drive's root holds no "." and "..": an empty one finds no entry at all, and
# is an empty folder all the same. Under Wine a spare letter names an empty folder.
if [ -n "$windows" ] && [ -d "${WINEPREFIX:-}/dosdevices" ]; then
  check
  mkdir emptydrive
  letter=
  for l in q r s t u v w x y; do [ -e "$WINEPREFIX/dosdevices/$l:" ] || { letter=$l; break; }; done
  if [ -n "$letter" ] && ln -s "$work/emptydrive" "$WINEPREFIX/dosdevices/$letter:"; then
    run --batch --rect $sel --out out --folder "${letter^^}:\\"
    rm -f "$WINEPREFIX/dosdevices/$letter:"
    [ "$(rc)" = 0 ] && [ "$(cat out.txt)" = "...対象となるファイルはありません"$'\n'"...完了"$'\n'" 0個のファイルをセーブしました" ] ||
      fail "empty drive ${letter^^}:: exit $(rc), standard error: $(head -c 200 err.txt), log: $(cat out.txt)"
  else
    fail "no spare drive letter for an empty drive"
  fi
else
  not_run "an empty drive's root (the Windows build)"
fi

# ---- margin removal, suffix rules, PNG out
check
run --batch --rect 0,0,8,6 --out out --trim 0 --suffix 'x_*_y' --format png in/a.bmp
[ "$(rc)" = 0 ] && [ "$(cat out.txt)" = "$(p in/a.bmp)-->$(p out/x_a_y.png)"$'\n'"...余白を除外します(8 x 6 -> 4 x 2)"$'\n'"...OK"$'\n'"...完了"$'\n'" 1個のファイルをセーブしました" ] ||
  fail "--trim 0: exit $(rc):"$'\n'"$(cat out.txt)"
[ "$(dump out/x_a_y.png)" = "$(dump in/a.bmp 2,2,6,4)" ] || fail "--trim 0: pixels $(dump out/x_a_y.png)"
check
$pictures bmp white.bmp 6 4 plain 0,0=255,255,255
$pictures bmp blank.bmp 6 4 border
run --batch --rect 0,0,6,4 --out out --trim 1 --suffix '*_*' blank.bmp
# Nothing to save in a file is a failure whether the margins or the rectangle
# left nothing.
[ "$(rc)" = 1 ] && [ "$(cat out.txt)" = "blank.bmp"$'\n'"...選択できる部分がありません"$'\n'"...完了"$'\n'" 0個のファイルをセーブしました" ] ||
  fail "--trim, nothing left: exit $(rc):"$'\n'"$(cat out.txt)"
check
run --batch --rect 20,20,30,30 --out out in/a.bmp
[ "$(rc)" = 1 ] && [ "$(sed -n 2p out.txt)" = "...選択範囲に含まれる画像がありません" ] && [ ! -e out/a.bmp ] ||
  fail "a rectangle outside the picture: exit $(rc):"$'\n'"$(cat out.txt)"
check
run --batch --rect $sel --out out --suffix '*_*' in/b.bmp
[ -f out/b_b.bmp ] || fail "--suffix *_*: $(cat out.txt)"
rm -f out/*

# ---- scanned pages: a tolerance for the margin colour and for the ring
mkdir scans
$pictures scan scans/p1.bmp 60 40 10,8,50,32 1
$pictures scan scans/p2.bmp 60 40 10,8,50,32 2
$pictures scan scans/p3.bmp 60 40 12,9,52,33 3   # the frame moved
for jobs in 1 2; do
  check
  run --batch --rect 0,0,60,40 --out out --trim 0 --trim-tolerance 12 --jobs $jobs scans/p1.bmp scans/p3.bmp
  [ "$(rc)" = 0 ] && [ "$(dump out/p1.bmp)" = "$(dump scans/p1.bmp 10,8,50,32)" ] && [ "$(dump out/p3.bmp)" = "$(dump scans/p3.bmp 12,9,52,33)" ] ||
    fail "--trim-tolerance 12 --jobs $jobs: exit $(rc):"$'\n'"$(cat out.txt)"
  rm -f out/*
  check
  run --batch --rect 10,8,50,32 --out out --like scans/p1.bmp --same-depth --same-size --same-ring --same-tolerance 12 \
    --jobs $jobs scans/p1.bmp scans/p2.bmp scans/p3.bmp
  [ "$(rc)" = 0 ] && [ -f out/p1.bmp ] && [ -f out/p2.bmp ] && [ ! -e out/p3.bmp ] &&
    grep -A1 -x -F "$(p scans/p3.bmp)" out.txt | grep -q '選択範囲の周囲1ドット分のイメージに違いがありました' ||
    fail "--same-tolerance 12 --jobs $jobs: exit $(rc):"$'\n'"$(cat out.txt)"
  rm -f out/*
done
# Without a tolerance the noise is a difference and a margin.
check
run --batch --rect 0,0,60,40 --out out --trim 0 scans/p1.bmp
[ "$(rc)" = 0 ] && [ "$(dump out/p1.bmp)" = "$(dump scans/p1.bmp)" ] || fail "--trim without a tolerance: exit $(rc) $(cat out.txt)"
rm -f out/*
# Both ends of each tolerance are taken, and what each does shows it was: 0
# lets no noise pass, 255 every colour. One beyond either end is a usage error
# naming the option, with nothing written.
trim_run() { run --batch --rect 0,0,60,40 --out out --trim 0 --trim-tolerance "$1" scans/p1.bmp; }
same_run() {
  run --batch --rect 10,8,50,32 --out out --like scans/p1.bmp --same-depth --same-size --same-ring \
    --same-tolerance "$1" scans/p2.bmp scans/p3.bmp
}
ring=選択範囲の周囲1ドット分のイメージに違いがありました
while IFS='|' read -r option value code saved line2; do
  check
  rm -f out/*
  "${option}_run" "$value"
  name="--$option-tolerance $value"
  if [ "$code" = 64 ]; then
    [ "$(rc)" = 64 ] && grep -q -F -- "--$option-tolerance" err.txt && [ -z "$(ls out)" ] && [ ! -s out.txt ] ||
      fail "$name: exit $(rc), expected 64 naming the option: $(head -1 err.txt), wrote $(ls out)"
  else
    [ "$(rc)" = "$code" ] && [ "$(ls out | tr '\n' ' ')" = "$saved" ] && [ "$(sed -n 2p out.txt)" = "$line2" ] ||
      fail "$name: exit $(rc), expected $code, saved '$(ls out | tr '\n' ' ')':"$'\n'"$(cat out.txt)"
  fi
done <<EOF
trim|0|0|p1.bmp |...OK
trim|255|1||...選択できる部分がありません
trim|256|64
trim|-1|64
same|0|0||...$ring
same|255|0|p2.bmp p3.bmp |...OK
same|256|64
same|-1|64
EOF
rm -f out/*

# ---- conditions against the --like picture
while IFS='|' read -r opts file message; do
  check
  eval "run --batch --rect $sel --out out --like in/a.bmp $opts in/b.bmp $file"
  exp="$(p in/b.bmp)-->$(p out/b.bmp)"$'\n'"...OK"$'\n'"$(p $file)"$'\n'"...$message"$'\n'"...完了"$'\n'" 1個のファイルをセーブしました"
  [ "$(rc)" = 0 ] && [ "$(cat out.txt)" = "$exp" ] || fail "condition $opts $file: exit $(rc):"$'\n'"$(cat out.txt)"
  rm -f out/*
done <<'EOF'
--same-size|in/wide.bmp|画像のサイズが違います
--same-depth|in/deep.bmp|色数が違います
--same-depth --same-size --same-ring|in/ring.bmp|選択範囲の周囲1ドット分のイメージに違いがありました
--same-depth --same-size --same-outside|in/far.bmp|選択範囲外のイメージに違いがありました
EOF
check
run --batch --rect $sel --out out --like in/a.bmp --same-depth --same-size --same-ring in/far.bmp in/wide.bmp in/deep.bmp
[ "$(rc)" = 0 ] && [ -f out/far.bmp ] && [ ! -f out/wide.bmp ] && [ ! -f out/deep.bmp ] || fail "conditions that pass: exit $(rc) $(cat out.txt)"
rm -f out/*
# Size alone lets another depth through.
check
run --batch --rect $sel --out out --like in/a.bmp --same-size in/deep.bmp
[ "$(rc)" = 0 ] && [ "$(dump out/deep.bmp)" = "$(dump in/a.bmp $sel)" ] || fail "size only, other depth: exit $(rc) $(cat out.txt)"
rm -f out/*

# ---- a save that fails (the output's name is a folder's): exit 1, the message in the log
check
mkdir out/a.bmp
run --batch --rect $sel --out out --overwrite all in/a.bmp
[ "$(rc)" = 1 ] && [ "$(head -1 out.txt)" = "$(p in/a.bmp)-->$(p out/a.bmp)" ] &&
  grep -q -x '\.\.\.ファイルを開く事ができません' out.txt || fail "failed save: exit $(rc):"$'\n'"$(cat out.txt)"
rmdir out/a.bmp

# ---- names beyond ASCII: UTF-8 natively, Shift-JIS in the Windows build (表 ends in
# the byte of "\", ソ too)
mkdir 画像
for n in 表 ソフト; do $pictures bmp "画像/$n.bmp" 8 6; done
for jobs in 1 2; do
  check
  run --batch --rect $sel --out out --suffix _縮小 --jobs $jobs --folder 画像
  [ "$(rc)" = 0 ] || fail "double-byte names --jobs $jobs: exit $(rc) $(cat err.txt)"
  for n in 表 ソフト; do
    grep -q -x -F "$(p 画像/$n.bmp)-->$(p out/${n}_縮小.bmp)" out.txt || fail "double-byte names --jobs $jobs: log:"$'\n'"$(cat out.txt)"
    [ "$(dump "out/${n}_縮小.bmp")" = "$(dump "画像/$n.bmp" $sel)" ] || fail "double-byte names: pixels of ${n}_縮小.bmp"
  done
  if [ -n "$windows" ]; then
    printf '%s' "表" | iconv -f UTF-8 -t CP932 >sjis.txt
    grep -q -F -f sjis.txt out.raw || fail "Windows build: the log is not Shift-JIS"
  else
    grep -q -F "表" out.raw || fail "native build: the log is not UTF-8"
  fi
  rm -f out/*
done

# ---- Ctrl+C: files in flight finish, the stop is logged, no temporary is left.
# The log goes into a pipe of one page that midway.py reads up to the first
# "...OK" and then no more: the run cannot get further than the pipe and the
# workers' window ahead of the log hold, so the stop lands while it goes on
# however fast the pictures are cropped. The check asserts that bound: what was
# read, the pipe and the files the workers may run ahead (4 for each) fall short
# of the whole log, which a dry run of the same folder gives.
$pictures bmp tiny.bmp 16 16 plain
mkdir many stopped
for i in $(seq -w 1 600); do ln -s ../tiny.bmp many/f$i.bmp; done
run --batch --rect 0,0,16,16 --out stopped --folder many --dry-run
whole=$(wc -c <out.raw)
entry=$(grep -a -c -- '-->' out.raw); entry=$(( (whole + entry - 1) / entry ))
processors=$(getconf _NPROCESSORS_CONF)
stop_midway() {  # how, jobs (empty: one a processor)
  local how=$1 jobs=$2 ahead
  rm -rf stopped; mkdir stopped
  ahead=$((4 * ${jobs:-$processors} + 1))
  bounds=$(python3 "$top/tests/cli/midway.py" "$how" '...OK' out.raw -- \
    $cmd --batch --rect 0,0,16,16 --out stopped --folder many ${jobs:+--jobs $jobs} 2>err.raw)
  echo $? >rc.txt; decode
  set -- $bounds
  [ $# = 2 ] && [ $(($1 + $2 + ahead * entry)) -lt "$whole" ] ||
    fail "stop $how --jobs ${jobs:-all}: the run could have ended before the stop: read '$bounds', $ahead files of $entry bytes ahead, whole log $whole bytes"
}
# Natively SIGTERM (a scheduled job ended) and SIGHUP (its terminal closed) stop
# as SIGINT does; under Wine SIGINT is the console's Ctrl+C.
if [ -n "$windows" ]; then stops="INT:1 INT:3 INT:2 INT:"; else stops="INT:1 TERM:3 HUP:2 INT:"; fi
for stop in $stops; do
  how=${stop%%:*} jobs=${stop#*:}
  name="$how --jobs ${jobs:-all}"
  check
  stop_midway "$how" "$jobs"
  saved=$(grep -c '^\.\.\.OK$' out.txt)
  [ "$(rc)" = 2 ] || fail "$name: exit $(rc), expected 2"
  [ "$(tail -2 out.txt | head -1)" = "中断しました" ] && [ "$(tail -1 out.txt)" = " ${saved}個のファイルをセーブしました" ] ||
    fail "$name: end of log: $(tail -3 out.txt)"
  [ "$saved" -lt 600 ] || fail "$name: the run was not stopped"
  [ "$(ls stopped | wc -l)" = "$saved" ] || fail "$name: $(ls stopped | wc -l) files for $saved saved"
  ls -a stopped | grep -q -i '\.tmp$' && fail "$name: a temporary was left: $(ls -a stopped | grep -i tmp)"
  # Every file the log names as saved is there, whole.
  last=$(grep -o -- '-->.*' out.txt | tail -1); last=${last#-->}; last=${last//\\//}
  [ -z "$last" ] || [ "$(dump "$last" | head -1)" = "16 16" ] || fail "$name: $last is not whole"
done

# ---- a reader of the log that goes away (| head) stops the run as Ctrl+C does
for jobs in 1 2; do
  check
  stop_midway close $jobs
  [ "$(rc)" = 2 ] && [ "$(ls stopped | wc -l)" -lt 600 ] || fail "log reader gone --jobs $jobs: exit $(rc), $(ls stopped | wc -l) files"
  ls -a stopped | grep -q -i '\.tmp$' && fail "log reader gone --jobs $jobs: a temporary was left"
done

# ---- on a terminal (natively, through a pty): the question, and the progress line on standard error
# (Wine's console sees the pty but never hands the typed answer to the program)
# ---- the same bytes whatever the processors and --jobs: a picture of several
# deflate bands, cropped alone and in batches of 1, 4 and 15 workers, on one
# processor and on all
mkdir bands
$pictures photo bands/photo.png 700 450
for n in 2 3 4 5; do cp bands/photo.png bands/photo$n.png; done
one=$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[,-].*//')
[ -n "$one" ] || one=0
sums=()
for cpus in "$one" all; do
  on=(); [ "$cpus" = all ] || on=(taskset -c "$cpus")
  check
  timeout -k 5 "$limit" "${on[@]}" $cmd --rect 3,2,697,449 bands/photo.png bands/single-$cpus.png >/dev/null 2>&1 ||
    fail "same bytes: the single-file crop on $cpus"
  sums+=("$(md5sum <bands/single-$cpus.png)")
  for jobs in 1 4 15; do
    check
    rm -rf bands/out; mkdir bands/out
    timeout -k 5 "$limit" "${on[@]}" $cmd --batch --rect 3,2,697,449 --format png --out bands/out --jobs "$jobs" \
      bands/photo.png bands/photo2.png bands/photo3.png bands/photo4.png bands/photo5.png >/dev/null 2>&1 ||
      fail "same bytes: --batch --jobs $jobs on $cpus"
    for f in bands/out/*.png; do sums+=("$(md5sum <"$f")"); done
  done
done
check
[ "${#sums[@]}" = 32 ] && [ "$(printf '%s\n' "${sums[@]}" | sort -u | wc -l)" = 1 ] ||
  fail "same bytes: $(printf '%s\n' "${sums[@]}" | sort | uniq -c | tr '\n' ' ')"

# ---- the default --jobs: the processors the process may run on. Started on one,
# the run starts no thread; on several it starts its workers.
if [ -z "$windows" ] && command -v strace >/dev/null && [ "$(nproc)" -ge 2 ]; then
  for cpus in "$one" all; do
    check
    on=(); [ "$cpus" = all ] || on=(taskset -c "$cpus")
    rm -f out/*
    timeout -k 5 "$limit" "${on[@]}" strace -f -qq -e trace=clone,clone3 -o clones.txt \
      $cmd --batch --rect $sel --out out in/a.bmp in/b.bmp in/c.bmp >/dev/null 2>&1
    threads=$(grep -c clone clones.txt)
    if [ "$cpus" = all ]; then
      [ "$threads" -ge 2 ] || fail "--jobs by default on $(nproc) processors: $threads threads started"
    else
      [ "$threads" = 0 ] || fail "--jobs by default on one processor: $threads threads started"
    fi
  done
else
  not_run "the default --jobs on one processor (strace natively, two processors)"
fi

if [ -n "$windows" ]; then
  not_run "ask y n c on a terminal"; not_run "ask all on a terminal"; not_run "ask, Enter on a terminal"
  not_run "the progress line on a terminal"
else
  term() { local t=$1 o=$2; shift 2; timeout -k 5 90 python3 "$top/tests/cli/on_terminal.py" "$t" "$o" "$@"; }
  rm -f out/*
  for n in a b c; do echo old >out/$n.bmp; done
  # yes, no, cancel: the third file is neither asked for nor written.
  check
  term tty.txt log.txt y n c -- $cmd --batch --rect $sel --out out in/a.bmp in/b.bmp in/c.bmp in/wide.bmp
  r=$?
  exp="$(p in/a.bmp)-->$(p out/a.bmp)"$'\n'"...OK"$'\n'"$(p in/b.bmp)-->$(p out/b.bmp)"$'\n'"...Skip"$'\n'"$(p in/c.bmp)-->$(p out/c.bmp)"$'\n'"中断しました"$'\n'" 1個のファイルをセーブしました"
  [ "$r" = 2 ] && [ "$(cat log.txt)" = "$exp" ] || fail "ask y n c: exit $r:"$'\n'"$(cat log.txt)"
  [ "$(dump out/a.bmp)" = "$(dump in/a.bmp $sel)" ] && [ "$(cat out/b.bmp)" = old ] && [ "$(cat out/c.bmp)" = old ] && [ ! -e out/wide.bmp ] ||
    fail "ask y n c: files"
  [ "$(grep -a -c 'このファイルは上書きされます' tty.txt)" = 3 ] || fail "ask: the question was not shown three times: $(cat tty.txt)"
  # All: asked once, every later file written.
  check
  for n in a b c; do echo old >out/$n.bmp; done
  term tty.txt log.txt a -- $cmd --batch --rect $sel --out out in/a.bmp in/b.bmp in/c.bmp
  r=$?
  [ "$r" = 0 ] && [ "$(grep -a -c 'このファイルは上書きされます' tty.txt)" = 1 ] && [ "$(dump out/c.bmp)" = "$(dump in/c.bmp $sel)" ] ||
    fail "ask all: exit $r $(cat log.txt)"
  # Enter alone answers no.
  check
  term tty.txt log.txt '' -- $cmd --batch --rect $sel --out out in/a.bmp
  r=$?
  [ "$r" = 0 ] && grep -q '^\.\.\.Skip$' log.txt || fail "ask, Enter: exit $r $(cat log.txt)"
  # The progress line is drawn on the terminal and wiped at the end; the log
  # in the file is the same as without a terminal.
  check
  rm -rf prog; mkdir prog
  term tty.txt log.txt -- $cmd --batch --rect 0,0,16,16 --out prog --folder many --jobs 2
  r=$?
  [ "$r" = 0 ] && grep -a -q 'files/s' tty.txt && grep -a -q '600/600 files' tty.txt || fail "progress: exit $r, terminal: $(tr '\r' '\n' <tty.txt | tail -3)"
  [ "$(tr -d ' ' <tty.txt | tail -c 1 | od -An -c | tr -d ' ')" = '\r' ] || fail "progress: the line was not wiped"
  [ "$(tail -1 log.txt)" = " 600個のファイルをセーブしました" ] || fail "progress: log $(tail -2 log.txt)"
fi

summary
