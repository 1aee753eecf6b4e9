#!/usr/bin/env bash
# End-to-end check of `vidmend CARD_ROOT` under a private X server: the program
# is started with the root of an SD-Video card, its target fields stored from
# an earlier run. Copy Files must then find the card's recordings in their
# PRGnnn folders and leave the target as stored. Leaves a screenshot of the
# filled dialog in the build folder.
#   scripts/e2e-gui-card.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-gui}
binary=$build/app/vidmend
shot=$build/e2e-gui-card.png

source "$top/scripts/lib/dialog-pass.sh"
start_under_xvfb "$0" "$build"
card="$work/card"
mkdir -p "$work/config/VidmendByQuillon" "$card/SD_VIDEO/PRG001" "$card/DCIM/100CDPFQ" "$work/videos"
head -c 5000 /dev/urandom >"$card/SD_VIDEO/PRG001/MOV001.MOD"
head -c 500 /dev/urandom >"$card/DCIM/100CDPFQ/IMGA0001.JPG"
settings=$work/config/VidmendByQuillon/Settings.ini
cat >"$settings" <<INI
from directory=$work/elsewhere
to directory=$work/videos
from extension=mpg
to extension=mpg
create sub dirs=no
copy from sub dirs=no
directory date format=1
INI

fail() { echo "e2e-gui-card: $*" >&2; exit 1; }

ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$binary" "$card" &
pid=$!
main=$(xdotool search --sync --onlyvisible --name '^Vidmend$' | head -n1)
sleep 0.5
import -window root "$shot"
xdotool windowfocus --sync "$main"
xdotool key Return

close_after_done

copies=("$work"/videos/*.mpg)
[ ${#copies[@]} = 1 ] && [ -f "${copies[0]}" ] || fail "copies: $(ls "$work/videos")"
cmp -s "$card/SD_VIDEO/PRG001/MOV001.MOD" "${copies[0]}" || fail "the copy differs"
for line in "from directory=$card/SD_VIDEO/" "from extension=MOD" "copy from sub dirs=yes" \
            "to directory=$work/videos/" "to extension=mpg"; do
  grep -qxF "$line" "$settings" || fail "the settings lack '$line': $(cat "$settings")"
done
echo "e2e-gui-card: passed; screenshot $shot"
