#!/usr/bin/env bash
# Takes a picture of the main dialog for the README: starts the program under
# a private X server with sample inputs, grabs its window, and ends it.
#   scripts/screenshot-gui.sh [build folder] [output png]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-gui}
out=${2:-$top/docs/main-dialog.png}
binary=$build/app/vidmend

if [ "${VIDMEND_UNDER_XVFB:-}" != 1 ]; then
  for tool in Xvfb xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
  done
  [ -x "$binary" ] || { echo "no program at $binary: build it first" >&2; exit 1; }
  VIDMEND_UNDER_XVFB=1 exec timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/VidmendByQuillon"
cat >"$home/VidmendByQuillon/Settings.ini" <<'INI'
from directory=/media/card/PRIVATE/SD_VIDEO/
to directory=/home/me/Videos/
from extension=MPG
to extension=mpg
create sub dirs=yes
copy from sub dirs=yes
directory date format=1
INI

ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=$home QT_QPA_PLATFORM=xcb "$binary" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Vidmend$' | head -n1)
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
xdotool key --window "$window" Escape || true
wait "$pid" 2>/dev/null || true
echo "saved $out"
