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

if [ "${VIDMEND_UNDER_XVFB:-}" != 1 ]; then
  for tool in Xvfb xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
  done
  [ -x "$binary" ] || { echo "no program at $binary: build it first" >&2; exit 1; }
  VIDMEND_UNDER_XVFB=1 exec timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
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

done_box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Copying Complete$' | head -n1) ||
  fail 'no "Done" box'
sleep 0.3
import -window root "$shot"
xdotool windowfocus --sync "$done_box"
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$main"
xdotool key Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end when its dialog closed"
wait "$pid" || true
pid=

cmp -s "$work/card/20090627-093350.MPG" "$work/videos/20090627-093350.mpg" ||
  fail "the copy is missing or differs"
grep -q "^from directory=" "$work/config/VidmendByQuillon/Settings.ini" ||
  fail "the inputs were not saved"
echo "e2e-gui: passed; screenshot $shot"
