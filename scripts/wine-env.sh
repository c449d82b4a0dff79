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

# A private X server when there is no display.
skiv_start_xvfb() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    skiv_xvfb_pid=$!
    local i
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$skiv_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$skiv_xvfb_pid" 2>/dev/null; skiv_xvfb_pid=
  done
  echo "could not start Xvfb" >&2
  return 1
}

# The 32-bit prefix, made once (wineboot takes some seconds the first time).
skiv_wine_prefix() {
  skiv_wine_started=1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    timeout 180 wineboot -i >/dev/null 2>&1 || true
    timeout 60 wineserver -w >/dev/null 2>&1 || true
  fi
  # Debian's Wine does not find its own font folder, so the caption buttons would
  # come out as letters: give the prefix the symbol font they are drawn with.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
  # Without a window manager Wine waits two seconds on every closing window unless
  # its windows are unmanaged.
  if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    timeout 60 wineserver -w >/dev/null 2>&1 || true
  fi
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
