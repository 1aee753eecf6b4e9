#!/usr/bin/env bash
# End-to-end check of the real program under a private X server: start it, fill
# the fields by keyboard, press Enter, wait for "Done", dismiss it, close the
# dialog, and check the copy and the stored settings. Leaves a screenshot of the
# "Done" moment in the build folder.
#   scripts/e2e-gui.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-gui}
binary=$build/app/vidmend
shot=$build/e2e-gui.png

source "$top/scripts/lib/dialog-pass.sh"
start_under_xvfb "$0" "$build"
mkdir -p "$work/config" "$work/card" "$work/videos"
head -c 5000 /dev/urandom >"$work/card/20090627-093350.MPG"

fail() { echo "e2e-gui: $*" >&2; exit 1; }

# A session bus library leaks at exit; that is not ours to report.
ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$binary" &
pid=$!
main=$(xdotool search --sync --onlyvisible --name '^Vidmend$' | head -n1)
sleep 0.5
xdotool windowfocus --sync "$main"
# Focus starts in the source folder; Tab follows the template order. Each folder
# is typed with its closing '/': neither holds a sub-folder, so the folder
# completer has nothing left to offer and no popup keeps the Tab.
xdotool type --delay 5 "$work/card/"
sleep 0.3
xdotool key Tab Tab
xdotool type --delay 5 "mpg"
xdotool key Tab
xdotool type --delay 5 "$work/videos/"
sleep 0.3
xdotool key Tab
xdotool type --delay 5 "mpg"
xdotool key Return

close_after_done "$shot"

cmp -s "$work/card/20090627-093350.MPG" "$work/videos/20090627-093350.mpg" ||
  fail "the copy is missing or differs"
grep -q "^from directory=" "$work/config/VidmendByQuillon/Settings.ini" ||
  fail "the inputs were not saved"
echo "e2e-gui: passed; screenshot $shot"
