#!/usr/bin/env bash
# Both executables take their version from the build's VERSION and from nowhere
# else: the Windows build is configured anew with a throw-away version (set
# right after project() through CMAKE_PROJECT_skiv_INCLUDE), only its resource
# steps are run, and every place the version shows is read back from the
# compiled resources: the numbers FILEVERSION and PRODUCTVERSION and the strings
# FileVersion and ProductVersion of skiv.exe and skivcrop.exe, skiv.exe's About
# box and its manifest. A version written into any of them by hand shows as the
# real version there instead.
#   tests/dist/version_test.sh
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$top/build"
work=$(mktemp -d "$top/build/version-check.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

major=7 minor=13 patch=21
version=$major.$minor.$patch
real=$(sed -n 's/^project(skiv VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
[ -n "$real" ] && [ "$real" != "$version" ] || { echo "FAIL: the throw-away version $version is the real one ($real)"; exit 1; }
cat >"$work/version.cmake" <<EOF
set(PROJECT_VERSION $version)
set(PROJECT_VERSION_MAJOR $major)
set(PROJECT_VERSION_MINOR $minor)
set(PROJECT_VERSION_PATCH $patch)
EOF
if ! timeout 300 cmake -S "$top" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_PROJECT_skiv_INCLUDE="$work/version.cmake" \
  >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"; echo "FAIL: configuring the build with version $version"; exit 1
fi
resources=(CMakeFiles/skiv.dir/res/skiv.rc.res CMakeFiles/skivcrop.dir/res/skivcrop.rc.res)
if ! timeout 300 ninja -C "$work/build" "${resources[@]}" >"$work/build.log" 2>&1; then
  cat "$work/build.log"; echo "FAIL: compiling the resources"; exit 1
fi

for res in "${resources[@]}"; do
  exe=$(basename "$res" .rc.res).exe
  rc=$(i686-w64-mingw32-windres -J coff -i "$work/build/$res" -O rc 2>&1) || { fail "$exe: windres cannot read $res"; continue; }
  for number in FILEVERSION PRODUCTVERSION; do
    got=$(sed -n "s/^ *$number //p" <<<"$rc")
    [ "$got" = "$major, $minor, $patch, 0" ] || fail "$exe: $number is '$got', the build's version $version"
  done
  for value in FileVersion ProductVersion; do
    got=$(sed -n "s/^ *VALUE \"$value\", \"\(.*\)\"\$/\1/p" <<<"$rc")
    [ "$got" = "$version" ] || fail "$exe: $value is '$got', the build's version $version"
  done
  if [ "$exe" = skiv.exe ]; then
    grep -q -F "\"skiv Version $version\", " <<<"$rc" || fail "skiv.exe: the About box does not say version $version"
    grep -q -F "name=\"\"ronvek.skiv\"\" version=\"\"$version.0\"\"" <<<"$rc" ||
      fail "skiv.exe: the manifest's identity is not version $version.0"
  fi
done
[ "$fails" -eq 0 ] && echo "version resources: every place shows the build's version ($version)"
exit $((fails > 0))
