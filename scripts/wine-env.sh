# Sourced by the scripts: the Wine environment of this checkout and the private
# Xvfb. Everything started here is recorded and ended by skiv_cleanup, nothing else.
top=${top:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${SKIV_WINEPREFIX:-$top/build/wine}
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Code page 932 for the ANSI functions, also when the host lacks the locale.
{ export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8; } 2>/dev/null

skiv_xvfb_pid=
skiv_wine_started=

# A private X server when there is no display. Xvfb chooses a free display
# number itself and writes it once it listens (-displayfd), so runs started side
# by side on one machine never share or fight over one.
skiv_start_xvfb() {
  [ -n "${DISPLAY:-}" ] && return 0
  local numfile i n
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  skiv_xvfb_pid=$!
  # A minute at most, however loaded the machine; a server that ends ends the wait.
  for i in $(seq 1 600); do
    # The number is whole once its line has ended.
    n=$(tr -dc 0-9 <"$numfile")
    if [ -n "$n" ] && [ "$(wc -l <"$numfile")" -gt 0 ]; then
      rm -f "$numfile"
      export DISPLAY=":$n"
      return 0
    fi
    kill -0 "$skiv_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  kill "$skiv_xvfb_pid" 2>/dev/null; skiv_xvfb_pid=
  echo "could not start Xvfb" >&2
  return 1
}

# What every prefix of the project holds besides what wineboot makes, as values
# "KEY|NAME|DATA" below HKEY_CURRENT_USER:
# - Without a window manager Wine waits two seconds on every closing window
#   unless its windows are unmanaged.
# - Dialogs are laid out in dialog units of their font, "ＭＳ Ｐゴシック" 9 pt. Wine
#   has none of the Japanese Windows fonts and draws them with the fixed-pitch
#   IPAGothic, wider than the proportional original, so labels are cut and the
#   dialogs measure otherwise than on Windows. The IPA fonts are made to the
#   Windows fonts' metrics; under the Windows names the dialogs measure as there.
skiv_prefix_values=(
  'Software\Wine\X11 Driver|Managed|N'
  'Software\Wine\Fonts\Replacements|ＭＳ Ｐゴシック|IPAPGothic'
  'Software\Wine\Fonts\Replacements|MS PGothic|IPAPGothic'
  'Software\Wine\Fonts\Replacements|MS UI Gothic|IPAPGothic'
  'Software\Wine\Fonts\Replacements|ＭＳ ゴシック|IPAGothic'
)

# The 32-bit prefix, made once (wineboot takes some seconds the first time); a
# prefix made before a value joined the list above gets it now.
skiv_wine_prefix() {
  skiv_wine_started=1
  local made=
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    timeout 180 wineboot -i >/dev/null 2>&1 || true
    made=1
  fi
  # Debian's Wine does not find its own font folder, so the caption buttons would
  # come out as letters: give the prefix the symbol font they are drawn with.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
  # A new prefix's user.reg is written when its server ends: until then it
  # lacks every value, and all go in with the one regedit.
  local values="$top/scripts/wine-prefix-values.py" reg
  reg=$(python3 "$values" "$WINEPREFIX/user.reg" "${skiv_prefix_values[@]}")
  [ -z "$reg" ] && [ -z "$made" ] && return 0
  local file="$WINEPREFIX/drive_c/skiv-prefix-values.reg"
  if [ -n "$reg" ]; then
    { printf '\xff\xfe'; printf '%s\n' "$reg" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } >"$file"
    timeout 60 wine regedit /S 'C:\skiv-prefix-values.reg' >/dev/null 2>&1 || true
  fi
  timeout 60 wineserver -w >/dev/null 2>&1 || true
  rm -f "$file"
  if [ -n "$(python3 "$values" "$WINEPREFIX/user.reg" "${skiv_prefix_values[@]}")" ]; then
    echo "wine-env: the prefix $WINEPREFIX did not take its registry values" >&2
    return 1
  fi
}

# Keeps the prefix's wineserver up until skiv_cleanup. Left alone, the server
# ends a few seconds after its last program; a program started in that moment
# meets a server on its way out and dies with "wine client error:0: recvmsg",
# which a run of many short programs, one after the other, sooner or later does.
# The processes Wine starts beside the first program of a server (its services,
# and the desktop's explorer at the first window) keep that program's standard
# streams as long as they live: they are started here, on the null device, by a
# program that asks for the windows and finds none, so that no check's pipe is
# held open by them.
skiv_wine_server() {
  skiv_wine_started=1
  timeout 60 wineserver -w >/dev/null 2>&1 || true
  timeout 30 wineserver -p </dev/null >/dev/null 2>&1 || return 1
  timeout 60 wine "$top/build/windows/tests/skiv_waitwindow.exe" 0 </dev/null >/dev/null 2>&1
  return 0
}

# Runs a Windows program under Wine with a time limit (seconds first).
skiv_wine() {
  local limit=$1; shift
  skiv_wine_started=1
  timeout -k 5 "$limit" wine "$@"
}

skiv_cleanup() {
  if [ -n "$skiv_wine_started" ]; then
    timeout 20 wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$skiv_xvfb_pid" ]; then
    kill "$skiv_xvfb_pid" 2>/dev/null || true
    wait "$skiv_xvfb_pid" 2>/dev/null || true
    skiv_xvfb_pid=
  fi
}
