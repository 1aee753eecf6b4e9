#!/usr/bin/env bash
# Takes pictures of the dialogs for the README: starts the program under a
# private X server with sample inputs, grabs its window, opens the About box
# from the window menu and grabs that too, and ends it.
#   scripts/screenshot-gui.sh [build folder] [main dialog png] [About box png]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-gui}
out=${2:-$top/docs/main-dialog.png}
about_out=${3:-$(dirname "$out")/about-dialog.png}
binary=$build/app/vidmend

if [ "${VIDMEND_UNDER_XVFB:-}" != 1 ]; then
  for tool in Xvfb xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
  done
  [ -x "$binary" ] || { echo "no program at $binary: build it first" >&2; exit 1; }
  VIDMEND_UNDER_XVFB=1 exec timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out" "$about_out"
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
# The window menu's last entry is "About Vidmend...".
xdotool windowfocus --sync "$window"
xdotool key shift+F10
sleep 0.3
xdotool key Up Return
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Vidmend$' | head -n1)
sleep 0.3
import -window "$about" "$about_out"
xdotool windowfocus --sync "$about"
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$window" && xdotool key Escape || true
wait "$pid" 2>/dev/null || true
echo "saved $out and $about_out"
