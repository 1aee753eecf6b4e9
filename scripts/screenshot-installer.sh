#!/usr/bin/env bash
# Takes pictures of the Windows installer's pages under Wine on a private X
# server: welcome, license, folder and the last page (docs/installer-*.png).
# Installs into a throw-away Wine prefix, which is removed afterwards.
#   scripts/screenshot-installer.sh SETUP_EXE [docs folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
docs=${2:-$top/docs}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

export WINEPREFIX
WINEPREFIX=$(mktemp -d)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source "$top/scripts/lib/wine-display.sh"
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
"$top/scripts/setup-windows.sh" "$WINEPREFIX"
start_private_display || { echo "screenshot-installer: no free X display" >&2; exit 1; }

"$wine" "$setup" </dev/null >/dev/null 2>&1 &
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vidmend Setup$' | head -n1)
shot() {  # name
  sleep 1.5
  import -window "$window" "$docs/installer-$1.png"
  echo "screenshot-installer: $docs/installer-$1.png"
}
next() { xdotool windowfocus --sync "$window"; xdotool key Return; }
shot welcome
next
shot license
next
shot folder
next
# The files page moves on by itself once the files are in.
sleep 3
shot finish
