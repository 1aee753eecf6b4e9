#!/usr/bin/env bash
# Takes pictures of the dialogs for the README: starts the program under a
# private X server with sample inputs, grabs its window, opens the About box
# from the window menu and grabs that too, and ends it. Then runs four passes
# and grabs the box at the end of each: a source folder that is not there, a
# pass stopped with Abort, a pass that copied everything, and one over a card
# of another kind of recording (end-of-pass-not-found.png,
# end-of-pass-stopped.png, end-of-pass-done.png, end-of-pass-other-kind.png
# beside the main dialog's picture).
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
  VIDMEND_UNDER_XVFB=1 exec timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out" "$about_out"
fi

home=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/VidmendByQuillon"
settings() { # from to sub-folders(yes/no) [extension]
  cat >"$home/VidmendByQuillon/Settings.ini" <<INI
from directory=$1
to directory=$2
from extension=${4:-MPG}
to extension=mpg
create sub dirs=$3
copy from sub dirs=$3
directory date format=1
INI
}
settings /media/card/ /home/me/Videos/ yes MOD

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
pid=

# One pass from the settings written before: Copy Files, the answer to each
# question (Return: Abort), and a picture of the box with the caption.
pass_box() { # caption picture
  ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=$home QT_QPA_PLATFORM=xcb "$binary" &
  pid=$!
  local main box
  main=$(xdotool search --sync --onlyvisible --name '^Vidmend$' | head -n1)
  sleep 0.5
  xdotool windowfocus --sync "$main"
  xdotool key Return
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name "^$1\$" | head -n1 || true)
    [ -n "$box" ] && break
    question=$(xdotool search --onlyvisible --name '^Warning$' | head -n1 || true)
    if [ -n "$question" ]; then
      xdotool windowfocus --sync "$question" && xdotool key Return
    fi
    sleep 0.2
  done
  [ -n "$box" ] || { echo "no box \"$1\"" >&2; exit 1; }
  sleep 0.3
  import -window "$box" "$2"
  xdotool windowfocus --sync "$box" && xdotool key Return
  sleep 0.3
  xdotool windowfocus --sync "$main" && xdotool key Escape || true
  wait "$pid" 2>/dev/null || true
  pid=
}


shots=$(dirname "$out")
card=$home/card
videos=$home/videos
mkdir -p "$card" "$videos"
for i in 1 2 3 4 5 6 7 8 9; do
  head -c 200000 /dev/zero >"$card/MOV00$i.MPG"
  touch -d "2009-06-27 09:3$i:50" "$card/MOV00$i.MPG"
done

settings /media/card/DCIM/ "$videos/" no
pass_box "Copying Complete" "$shots/end-of-pass-not-found.png"
# The name of the fourth recording's copy is taken: its question is answered Abort.
echo "an older copy" >"$videos/20090627-093450.mpg"
settings "$card/" "$videos/" no
pass_box "Copying Stopped" "$shots/end-of-pass-stopped.png"
rm -f "$videos"/*
pass_box "Copying Complete" "$shots/end-of-pass-done.png"
# A card of MOD recordings, copied with the extension MPG.
modcard=$home/modcard
mkdir -p "$modcard/SD_VIDEO/PRG001"
for i in 1 2 3 4 5; do head -c 2048 /dev/zero >"$modcard/SD_VIDEO/PRG001/MOV00$i.MOD"; done
settings "$modcard/" "$videos/" no
pass_box "Copying Complete" "$shots/end-of-pass-other-kind.png"
echo "saved $out, $about_out and the end-of-pass boxes in $shots"
