#!/usr/bin/env bash
# End-to-end checks of the Windows build under Wine:
#   - resources: the built Vidmend.exe carries dialogs 100 and 102, icon group
#     128 with its nine images, string 101, version 1.2.0.0 and a manifest;
#   - vidmend-cli.exe copies a small card and corrects the copy's picture format;
#     it passes over a FIFO and a link to a device; killed while it copies, it
#     leaves nothing in the target; it mends a recording in place with --repair,
#     keeping its time;
#   - the real Vidmend.exe, worked through its windows by a small driver program
#     (tests/win32/e2e/): fresh settings key, fields filled, Enter, the "Warning"
#     prompt for a copy that exists answered Ignore (the title shows the pass's
#     progress meanwhile), the box that names the skipped file, the About box,
#     close; then the registry's seven values, the copies, and a second start that
#     shows the stored inputs. A screenshot of the main dialog lands in the build
#     folder;
#   - the box at the end of a pass after a source folder that is not there, after
#     Abort and after a pass that copied everything, each with a screenshot
#     (end-of-pass-*-wine.png in the build folder's e2e/).
# Prints PASS or FAIL per check and "e2e-windows: N passed, N failed" last; exits
# non-zero on any failure.
#
#   scripts/e2e-windows.sh [64-bit build folder]
#
# scripts/test-windows.sh calls it with its display and Wine prefix in the
# environment (DISPLAY, WINEPREFIX, a running wineserver). Run alone, it starts an
# X server of its own and uses the build folder's prefix.
set -uo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${VIDMEND_BUILD_WIN64:-$repo/build-win64}}" && pwd) ||
  { echo "e2e-windows: no build folder" >&2; exit 1; }

# The whole run has a time limit; so has every single step below.
if [[ -z ${VIDMEND_E2E_LIMITED:-} ]]; then
  VIDMEND_E2E_LIMITED=1 exec timeout -k 10 600 "$0" "$build"
fi

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exe=$build/app/Vidmend.exe
cli=$build/cli/vidmend-cli.exe
out=$build/e2e
work=$out/work
settings_key='HKCU\Software\VidmendByQuillon\Settings'

passed=0
failed=0
pass() { echo "PASS $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
finish() {
  echo "e2e-windows: $passed passed, $failed failed"
  ((failed == 0))
  exit
}

# ---------------------------------------------------------------- set-up
xvfb_pid=
started_wineserver=0
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  if ((started_wineserver)); then wineserver -k >/dev/null 2>&1; fi
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
source "$repo/scripts/lib/wine-display.sh"

if [[ -z ${DISPLAY:-} || -z ${WINEPREFIX:-} ]]; then
  export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
  "$repo/scripts/setup-windows.sh" "$WINEPREFIX" || { fail "Wine set-up"; finish; }
  if [[ -z ${DISPLAY:-} ]]; then
    start_private_display || { fail "no free X display"; finish; }
  fi
  start_wine_server "$wine"
  started_wineserver=1
fi

rm -rf "$out"
mkdir -p "$work"

# A Unix path as Wine names it: the whole file system is drive Z:.
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
# A Wine command's output, without the carriage returns of the console.
run_wine() { timeout 60 "$wine" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# ---------------------------------------------------------------- resources
need_icoutils() {
  command -v wrestool >/dev/null && command -v icotool >/dev/null && return 0
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  local apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 -q)
  echo "e2e-windows: installing icoutils"
  DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y --no-install-recommends icoutils \
    >/dev/null 2>&1 ||
    { "${apt_get[@]}" update >/dev/null 2>&1 &&
      DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y --no-install-recommends icoutils \
        >/dev/null 2>&1; }
}

check_resources() {
  echo "== resources of ${exe#"$repo"/}"
  if [[ ! -f $exe ]]; then fail "resources: no $exe"; return; fi
  if ! need_icoutils; then fail "resources: icoutils could not be installed"; return; fi
  local list
  list=$(wrestool -l "$exe")
  local wanted=(
    "--type=5 --name=100:dialog 100 (About box)"
    "--type=5 --name=102:dialog 102 (main dialog)"
    "--type=14 --name=128:icon group 128"
    "--type=6 --name=7:string block of string 101"
    "--type=16 --name=1:version record"
    "--type=24 --name=1:manifest"
  )
  local entry
  for entry in "${wanted[@]}"; do
    if grep -q -- "^${entry%%:*} " <<<"$list"; then
      pass "resources: ${entry#*:}"
    else
      fail "resources: ${entry#*:} is missing"
    fi
  done

  local images expected
  images=$(wrestool -x --type=14 --name=128 "$exe" -o "$out/icon-128.ico" 2>&1 &&
    icotool -l "$out/icon-128.ico" |
    sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2@\3/' | sort -u)
  expected=$(printf '%s\n' 16x16@4 16x16@8 16x16@24 32x32@4 32x32@8 32x32@24 \
    48x48@4 48x48@8 48x48@24 | sort -u)
  if [[ $images == "$expected" ]]; then
    pass "resources: icon 128 holds nine images, 48/32/16 px at 4/8/24 bits"
  else
    fail "resources: icon 128 holds" $images "instead of 48/32/16 px at 4/8/24 bits"
  fi

  local about_text
  about_text=$(wrestool -x --raw --type=6 --name=7 "$exe" -o "$out/strings-7.bin" 2>&1 &&
    python3 "$repo/tests/win32/e2e/resource_bytes.py" string "$out/strings-7.bin" 101)
  if [[ $about_text == "&About Vidmend..." ]]; then
    pass "resources: string 101 reads \"&About Vidmend...\""
  else
    fail "resources: string 101 reads \"$about_text\""
  fi

  check_version_record "$exe" "corrects SDR-S26 mpg files"
}

# The version record of a program: 1.2.0.0, an application, its own name.
check_version_record() {  # exe, file description
  local program=$1 name=${1##*/} version
  version=$(wrestool -x --raw --type=16 --name=1 "$program" -o "$out/version-$name.bin" 2>&1 &&
    python3 "$repo/tests/win32/e2e/resource_bytes.py" version "$out/version-$name.bin")
  local line missing=()
  for line in "fixed file version=1.2.0.0" "fixed product version=1.2.0.0" "file type=1" \
    "file os=0x4" "file flags=0" "FileVersion=1.2.0.0" "ProductVersion=1.2.0.0" \
    "ProductName=Vidmend" "FileDescription=$2" \
    "InternalName=$name" "OriginalFilename=$name"; do
    grep -qxF "$line" <<<"$version" || missing+=("$line")
  done
  if ((${#missing[@]} == 0)); then
    pass "resources: $name: file and product version 1.2.0.0, application, 32-bit Windows"
  else
    fail "resources: $name: version record lacks: ${missing[*]}"
    sed 's/^/    /' <<<"$version"
  fi
}

# vidmend-cli.exe: its own version record and the program's manifest, which
# makes UTF-8 its code page and declares per-monitor DPI awareness.
check_cli_resources() {
  echo "== resources of ${cli#"$repo"/}"
  if [[ ! -f $cli ]]; then fail "resources: no $cli"; return; fi
  need_icoutils || { fail "resources: icoutils could not be installed"; return; }
  check_version_record "$cli" "corrects SDR-S26 mpg files from the command line"
  local program manifest
  for program in "$exe" "$cli"; do
    manifest=$(wrestool -x --raw --type=24 --name=1 "$program" 2>/dev/null | tr -d '\r')
    if grep -q '<activeCodePage[^>]*>UTF-8<' <<<"$manifest" &&
      grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$manifest"; then
      pass "resources: ${program##*/}: manifest with the UTF-8 code page and per-monitor DPI awareness v2"
    else
      fail "resources: ${program##*/}: the manifest lacks the UTF-8 code page or DPI awareness"
    fi
  done
}

# ---------------------------------------------------------------- vidmend-cli
check_cli() {
  echo "== vidmend-cli.exe under Wine"
  if [[ ! -f $cli ]]; then fail "cli: no $cli"; return; fi
  local card=$work/cli-card videos=$work/cli-videos
  mkdir -p "$card" "$videos"
  python3 "$repo/tests/win32/e2e/make_recording.py" "$out/recording.mpg" "$out/cli-expected.mpg"
  cp "$out/recording.mpg" "$card/20090627-093350.MPG"
  # Wine gives a file the creation time of its last change and keeps no other:
  # the copy says that its recording time was not kept (exit 3), where Windows
  # keeps it (exit 0).
  touch -d '2009-06-27 09:33:50' "$card/20090627-093350.MPG"
  local status=0
  timeout 60 "$wine" "$cli" --on-error=abort "$(windows_path "$card")" \
    "$(windows_path "$videos")" </dev/null >"$out/cli.log" 2>&1 || status=$?
  local copies time_not_kept=0
  copies=$(cd "$videos" && ls -A)
  if ((status == 3)) && grep -q 'recording time not kept' "$out/cli.log" &&
    ! grep -q '^skipped' "$out/cli.log"; then
    time_not_kept=1
  fi
  if ((status == 0 || time_not_kept)) && [[ $copies == 20090627-093350.mpg ]] &&
    cmp -s "$videos/20090627-093350.mpg" "$out/cli-expected.mpg"; then
    pass "cli: the copy is 20090627-093350.mpg with 720 and 540 corrected to 704, byte for byte"
  else
    fail "cli: exit status $status, target holds [${copies//$'\n'/ }]; the copy's bytes" \
      "$(cmp "$videos/20090627-093350.mpg" "$out/cli-expected.mpg" 2>&1 || true)"
    sed 's/^/    /' "$out/cli.log"
  fi
  if cmp -s "$out/recording.mpg" "$card/20090627-093350.MPG"; then
    pass "cli: the source is unchanged"
  else
    fail "cli: the source was changed"
  fi

  # A name in more than one script, in folders named so too: it is kept (two
  # digits first, longer than 12 characters) and printed as it is.
  local holiday="27 März Urlaub 日本" card2=$work/Karte\ März\ 日本 videos2=$work/Videos\ 日本
  mkdir -p "$card2" "$videos2"
  cp "$out/recording.mpg" "$card2/$holiday.MPG"
  status=0
  timeout 60 "$wine" "$cli" --on-error=abort "$(windows_path "$card2")" \
    "$(windows_path "$videos2")" </dev/null >"$out/cli-utf8.log" 2>&1 || status=$?
  # The status may be 3 (a copy without its recording time): the name is what
  # this check is about; the check above holds the recording time to account.
  if ((status == 0 || status == 3)) && cmp -s "$videos2/$holiday.mpg" "$out/cli-expected.mpg" &&
    grep -qF "$holiday.mpg" "$out/cli-utf8.log"; then
    pass "cli: \"$holiday.MPG\" is copied to \"$holiday.mpg\", corrected, and named so in the output"
  else
    fail "cli: \"$holiday.MPG\": exit status $status, target holds [$(cd "$videos2" && ls -A)]"
    sed 's/^/    /' "$out/cli-utf8.log"
  fi
}

# --also: one read into two folders, each copy read back, the verdict at the
# end; a backup that is the target again is refused before anything is written.
check_cli_also() {
  echo "== vidmend-cli.exe --also under Wine"
  if [[ ! -f $cli ]]; then fail "cli --also: no $cli"; return; fi
  local card=$work/also-card videos=$work/also-videos backup=$work/also-backup
  mkdir -p "$card" "$videos" "$backup"
  cp "$out/recording.mpg" "$card/20090627-093350.MPG"
  printf 'a photo\n' >"$card/IMG_0001.JPG"
  local status=0
  timeout 60 "$wine" "$cli" --on-error=abort --verify --also "$(windows_path "$backup")" \
    "$(windows_path "$card")" "$(windows_path "$videos")" </dev/null >"$out/cli-also.log" 2>&1 ||
    status=$?
  # Wine keeps no recording time (see above): exit 3 and a verdict that says so.
  if ((status == 0 || status == 3)) &&
    cmp -s "$videos/20090627-093350.mpg" "$out/cli-expected.mpg" &&
    cmp -s "$backup/20090627-093350.mpg" "$out/cli-expected.mpg" &&
    grep -q '^Not safe to format yet: ' "$out/cli-also.log" &&
    grep -q '^The card also holds 1 file that was not copied (IMG_0001.JPG)' "$out/cli-also.log"; then
    pass "cli --also: both folders hold the corrected copy, and the verdict names the card's photo"
  else
    fail "cli --also: exit status $status, target [$(cd "$videos" && ls -A)], backup [$(cd "$backup" && ls -A)]"
    sed 's/^/    /' "$out/cli-also.log"
  fi
  status=0
  timeout 60 "$wine" "$cli" --also "$(windows_path "$videos")" "$(windows_path "$card")" \
    "$(windows_path "$videos")" </dev/null >"$out/cli-also-refused.log" 2>&1 || status=$?
  if ((status == 2)) && grep -q 'is the target folder' "$out/cli-also-refused.log"; then
    pass "cli --also: the target folder given again is refused (exit 2)"
  else
    fail "cli --also: the target folder given again: exit status $status"
    sed 's/^/    /' "$out/cli-also-refused.log"
  fi
}

# A recording copied long ago, mended in place: the same file with the copy's
# bytes and its modification time as it was.
check_cli_repair() {
  echo "== vidmend-cli.exe --repair under Wine"
  if [[ ! -f $cli ]]; then fail "cli repair: no $cli"; return; fi
  local library=$work/cli-library
  mkdir -p "$library"
  python3 "$repo/tests/win32/e2e/make_recording.py" "$library/MOV001.MPG" "$out/repair-expected.mpg"
  touch -d '2009-06-27 09:33:50.5' "$library/MOV001.MPG"
  local before status=0
  before=$(stat -c '%i %Y.%y' "$library/MOV001.MPG")
  timeout 60 "$wine" "$cli" --repair --json "$(windows_path "$library")" \
    </dev/null >"$out/cli-repair.log" 2>&1 || status=$?
  if ((status == 0)) && cmp -s "$library/MOV001.MPG" "$out/repair-expected.mpg" &&
    grep -q '"status": "repaired"' "$out/cli-repair.log"; then
    pass "cli repair: the file holds the copy's bytes, reported repaired"
  else
    fail "cli repair: exit status $status; $(cmp "$library/MOV001.MPG" "$out/repair-expected.mpg" 2>&1)"
    sed 's/^/    /' "$out/cli-repair.log"
  fi
  if [[ $(stat -c '%i %Y.%y' "$library/MOV001.MPG") == "$before" ]]; then
    pass "cli repair: the same file, with its modification time kept"
  else
    fail "cli repair: was [$before], is [$(stat -c '%i %Y.%y' "$library/MOV001.MPG")]"
  fi
}

# Wine shows a FIFO and a link to a device as plain files: the pass must not
# copy them (an endless device would fill the disk) nor wait on them.
check_cli_special_files() {
  echo "== vidmend-cli.exe and special files"
  local card=$work/special-card videos=$work/special-videos
  mkdir -p "$card" "$videos"
  cp "$out/recording.mpg" "$card/20090627-093350.mpg"
  mkfifo "$card/fifo.mpg"
  ln -s /dev/zero "$card/zero.mpg"
  local status=0
  timeout 60 "$wine" "$cli" --on-error=ignore "$(windows_path "$card")" \
    "$(windows_path "$videos")" </dev/null >"$out/cli-special.log" 2>&1 || status=$?
  local copies
  copies=$(cd "$videos" && ls -A)
  if ((status == 3)) && [[ $copies == 20090627-093350.mpg ]]; then
    pass "cli: a FIFO and a link to /dev/zero are passed over (exit 3), the recording is copied"
  else
    fail "cli special files: exit status $status, target holds [${copies//$'\n'/ }]"
    sed 's/^/    /' "$out/cli-special.log"
  fi
}

# A copy under way when vidmend-cli.exe is killed leaves no file behind: the
# copy is marked for deletion until it takes its name.
check_killed_cli() {
  echo "== vidmend-cli.exe killed mid-copy"
  local card=$work/kill-card videos=$work/kill-videos
  mkdir -p "$card" "$videos"
  # A large recording, so that the copy is still being written when it is killed.
  truncate -s 2G "$card/20090627-093350.mpg"
  "$wine" "$cli" --on-error=abort "$(windows_path "$card")" "$(windows_path "$videos")" \
    </dev/null >"$out/cli-killed.log" 2>&1 &
  local pid=$! under_way=0
  for _ in $(seq 300); do
    if compgen -G "$videos/.vidmend-*" >/dev/null; then under_way=1; break; fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # The Wine server closes the killed program's files a moment later.
  local left
  for _ in $(seq 50); do
    left=$(cd "$videos" && ls -A)
    [[ -z $left ]] && break
    sleep 0.1
  done
  rm -f "$card/20090627-093350.mpg"
  if ((!under_way)); then
    fail "cli killed: the copy never started"
    sed 's/^/    /' "$out/cli-killed.log"
  elif [[ -z $left ]]; then
    pass "cli killed: nothing is left in the target"
  else
    fail "cli killed: the target holds [${left//$'\n'/ }]"
  fi
}

# ---------------------------------------------------------------- Vidmend.exe
driver=
build_driver() {
  if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^vidmend_e2e_driver:'; then
    cmake --build "$build" --target vidmend_e2e_driver >"$out/driver-build.log" 2>&1 &&
      driver=$build/tests/win32/e2e/vidmend_e2e_driver.exe
  else
    # Not part of this build yet: compiled on its own, as CMake would.
    local cxx
    cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++)
    "$cxx" -std=c++20 -O1 -Wall -Wextra -static -o "$out/vidmend_e2e_driver.exe" \
      "$repo/tests/win32/e2e/e2e_driver.cpp" >"$out/driver-build.log" 2>&1 &&
      driver=$out/vidmend_e2e_driver.exe
  fi
  [[ -n $driver ]] || { sed 's/^/    /' "$out/driver-build.log"; return 1; }
}

# One driver step; its lines are shown, its exit status returned. The driver
# answers 0, 1 or 2; anything else is a Wine process that died as it started,
# before it did anything, and gets one more try.
drive() {
  local status try
  for try in 1 2; do
    status=0
    timeout 90 "$wine" "$driver" "$@" </dev/null >"$out/step.log" 2>&1 || status=$?
    tr -d '\r' <"$out/step.log" | sed 's/^/    /'
    ((status <= 2 || status == 124)) && break
    echo "    (the driver ended with status $status; try $((try + 1)))"
  done
  return "$status"
}
drive_output() { timeout 60 "$wine" "$driver" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

start_app() {
  local try
  for try in 1 2; do
    timeout 300 "$wine" "$exe" </dev/null >>"$out/vidmend.log" 2>&1 &
    app_pid=$!
    drive wait Vidmend 60 && return 0
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
  done
  return 1
}

# The program must end by itself once its dialog has closed.
app_ended() {
  local _
  for _ in $(seq 150); do
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; app_pid=; return 0; }
    sleep 0.1
  done
  return 1
}

field() { sed -n "s/^$1=//p" <<<"$2"; }

check_fields() {  # label, output of "fields", then name=value pairs
  local label=$1 fields=$2 pair wrong=()
  shift 2
  for pair in "$@"; do
    [[ "$(field "${pair%%=*}" "$fields")" == "${pair#*=}" ]] || wrong+=("$pair")
  done
  if ((${#wrong[@]} == 0)); then
    pass "$label"
  else
    fail "$label: expected ${wrong[*]}"
    sed 's/^/    /' <<<"$fields"
  fi
}

settings_value() {  # name, output of reg query
  sed -nE "s/^ {4}$1 {4}REG_SZ {4}(.*)$/\1/p" <<<"$2"
}

check_dialog() {
  echo "== Vidmend.exe under Wine"
  if [[ ! -f $exe ]]; then fail "dialog: no $exe"; return; fi
  if ! build_driver; then fail "dialog: the driver program does not build"; return; fi

  local card=$work/card videos=$work/videos
  mkdir -p "$card" "$videos"
  python3 "$repo/tests/win32/e2e/make_recording.py" "$card/20090627-093350.MPG" \
    "$out/dialog-expected.mpg"
  printf 'second recording\n' >"$card/20090628-101500.MPG"
  printf 'copied before\n' >"$videos/20090628-101500.mpg"
  local from to
  from=$(windows_path "$card")
  to=$(windows_path "$videos")

  run_wine reg delete 'HKCU\Software\VidmendByQuillon' /f >/dev/null
  if run_wine reg query "$settings_key" | grep -q REG_SZ; then
    fail "dialog: the settings key could not be removed before the run"
    return
  fi

  if ! start_app; then fail "dialog: the main dialog did not open"; return; fi
  check_fields "dialog: with no settings key the fields start empty, boxes unchecked, yyyy-mm-dd" \
    "$(drive_output fields)" "from directory=" "from extension=" "to directory=" \
    "to extension=" "date format=yyyy-mm-dd" "copy from sub dirs=unchecked" \
    "create sub dirs=unchecked" "overwrite=unchecked" "status source=..." "status target=..."

  # The folders are typed without their final backslash: Copy Files adds it.
  if drive fill "$from" mpg "$to" mpg; then pass "dialog: fields filled"; else fail "dialog: fill"; fi

  local rect
  rect=$(drive_output rect Vidmend)
  if [[ $rect =~ ^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$ ]] &&
    timeout 30 import -window root -crop "$rect" +repage "$out/main-dialog-wine.png" 2>/dev/null; then
    pass "dialog: screenshot ${out#"$repo"/}/main-dialog-wine.png ($rect)"
  else
    fail "dialog: no screenshot of the main dialog (window at '$rect')"
  fi

  drive enter || fail "dialog: Enter"
  local title
  if drive wait Warning 60 >/dev/null; then
    title=$(drive_output title)
    if [[ $title =~ ^1\ of\ 2\ .+\ [0-9]+\ %\ .+\ Vidmend$ ]]; then
      pass "dialog: while the prompt is open the title shows the pass's progress: $title"
    else
      fail "dialog: the title during the pass is '$title'"
    fi
  fi
  if drive answer Warning ignore \
    "Failed to write file 20090628-101500.mpg with error code |File probably already exists." none 60; then
    pass "dialog: the copy that exists brings up the \"Warning\" prompt, answered Ignore"
  else
    fail "dialog: no \"Warning\" prompt for the copy that exists"
  fi
  if drive answer "Copying Complete" ok \
    "1 of 2 files was copied. 1 was skipped: 20090628-101500.MPG." main 60; then
    pass "dialog: \"Copying Complete\" names the skipped file and is closed"
  else
    fail "dialog: no \"Copying Complete\" box that names the skipped file"
  fi
  title=$(drive_output title)
  [[ $title == Vidmend ]] && pass "dialog: the title is the dialog's own again after the pass" ||
    fail "dialog: the title after the pass is '$title'"
  check_fields "dialog: after the pass the inputs are unchanged and the status line is cleared" \
    "$(drive_output fields)" "from directory=$from" "to directory=$to" "from extension=mpg" \
    "to extension=mpg" "status source=" "status target="

  # The About box is held open for two seconds, for its screenshot.
  drive about 30 2 >"$out/about.log" &
  local about_step=$! about_rect
  about_rect=$(drive_output rect "About Vidmend")
  [[ $about_rect =~ ^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$ ]] &&
    timeout 30 import -window root -crop "$about_rect" +repage "$out/about-dialog-wine.png" 2>/dev/null
  if wait "$about_step"; then
    pass "dialog: the About box opens from the window menu and closes (screenshot ${out#"$repo"/}/about-dialog-wine.png)"
  else
    fail "dialog: About box"
  fi
  cat "$out/about.log"
  if drive close 30 && app_ended; then
    pass "dialog: closing the dialog ends the program"
  else
    fail "dialog: the program did not end when its dialog was closed"
  fi

  local stored
  stored=$(run_wine reg query "$settings_key")
  local name value wrong=()
  local -A expected=(
    ["from directory"]="$from\\" ["to directory"]="$to\\" ["from extension"]=mpg
    ["to extension"]=mpg ["create sub dirs"]=no ["copy from sub dirs"]=no
    ["directory date format"]=1
  )
  for name in "from directory" "to directory" "from extension" "to extension" \
    "create sub dirs" "copy from sub dirs" "directory date format"; do
    value=$(settings_value "$name" "$stored")
    [[ $value == "${expected[$name]}" ]] || wrong+=("\"$name\"=[$value]")
  done
  if ((${#wrong[@]} == 0)) && (($(grep -c 'REG_SZ' <<<"$stored") == 7)); then
    pass "dialog: the registry holds the seven values, folders ending in a backslash"
  else
    fail "dialog: the registry holds ${wrong[*]:-more or fewer values than seven}"
    sed 's/^/    /' <<<"$stored"
  fi

  if cmp -s "$videos/20090627-093350.mpg" "$out/dialog-expected.mpg"; then
    pass "dialog: the copy 20090627-093350.mpg exists, corrected byte for byte"
  else
    fail "dialog: the copy 20090627-093350.mpg is missing or differs"
  fi
  if [[ $(cat "$videos/20090628-101500.mpg") == "copied before" ]] &&
    [[ $(cd "$videos" && ls -A | tr '\n' ' ') == "20090627-093350.mpg 20090628-101500.mpg " ]]; then
    pass "dialog: the ignored copy is left as it was, nothing else is in the target"
  else
    fail "dialog: the target holds" $(cd "$videos" && ls -A) "or the ignored copy was changed"
  fi

  # A second start shows what the first one stored; the overwrite box is not kept.
  if ! start_app; then fail "dialog: the main dialog did not open a second time"; return; fi
  check_fields "dialog: a second start shows the stored inputs" "$(drive_output fields)" \
    "from directory=$from\\" "to directory=$to\\" "from extension=mpg" "to extension=mpg" \
    "date format=yyyy-mm-dd" "copy from sub dirs=unchecked" "create sub dirs=unchecked" \
    "overwrite=unchecked"

  # Folders and a recording named in more than one script (not those of the
  # vidmend-cli check, whose copy is there already).
  local holiday="27 März Urlaub 日本" card2=$work/dialog/Karte\ März\ 日本 videos2=$work/dialog/Videos\ 日本
  mkdir -p "$card2" "$videos2"
  cp "$card/20090627-093350.MPG" "$card2/$holiday.MPG"
  if drive fill "$(windows_path "$card2")" mpg "$(windows_path "$videos2")" mpg && drive enter &&
    drive answer "Copying Complete" ok Done main 60 &&
    cmp -s "$videos2/$holiday.mpg" "$out/dialog-expected.mpg"; then
    pass "dialog: \"$holiday.MPG\" in \"${card2##*/}\" is copied to \"${videos2##*/}/$holiday.mpg\", corrected"
  else
    timeout 30 import -window root "$out/non-ascii-pass.png" 2>/dev/null
    fail "dialog: \"$holiday.MPG\": the target holds [$(cd "$videos2" && ls -A)]; the screen:" \
      "${out#"$repo"/}/non-ascii-pass.png"
  fi
  if drive close 30 && app_ended; then :; else fail "dialog: the second start did not end"; fi
}

# The box at the end of a pass, answered after a screenshot of it.
answer_end_box() {  # caption, text, picture
  drive answer "$1" ok "$2" main 60 2 >"$out/end-box.log" &
  local step=$! rect status=0
  rect=$(drive_output rect "$1")
  [[ $rect =~ ^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$ ]] &&
    timeout 30 import -window root -crop "$rect" +repage "$3" 2>/dev/null
  wait "$step" || status=$?
  cat "$out/end-box.log"
  [[ -s $3 ]] || return 1
  return "$status"
}

# Three passes and the box at the end of each: what it says, and its picture.
check_end_of_pass_boxes() {
  echo "== Vidmend.exe: the box at the end of a pass"
  [[ -f $exe && -n $driver ]] || { fail "end of pass: no program or driver"; return; }
  local card=$work/boxes/card videos=$work/boxes/videos missing=$work/boxes/no-card
  mkdir -p "$card" "$videos"
  local name
  for name in 20090701-100000 20090701-110000 20090701-120000; do
    printf 'recording %s\n' "$name" >"$card/$name.MPG"
  done
  printf 'copied before\n' >"$videos/20090701-110000.mpg"
  start_app || { fail "end of pass: the main dialog did not open"; return; }

  drive fill "$(windows_path "$missing")" mpg "$(windows_path "$videos")" mpg && drive enter
  if answer_end_box "Copying Complete" \
    "The folder $(windows_path "$missing")\\ was not found. Nothing was copied." \
    "$out/end-of-pass-not-found-wine.png"; then
    pass "end of pass: a source folder that is not there is named (screenshot ${out#"$repo"/}/end-of-pass-not-found-wine.png)"
  else
    fail "end of pass: no box that names the missing source folder"
  fi

  drive fill "$(windows_path "$card")" mpg "$(windows_path "$videos")" mpg && drive enter
  drive answer Warning abort "20090701-110000.mpg" none 60 >/dev/null
  if answer_end_box "Copying Stopped" \
    "Copying was stopped at 20090701-110000.MPG.| of 3 files w| copied before it." \
    "$out/end-of-pass-stopped-wine.png"; then
    pass "end of pass: after Abort the box says where the pass stopped (screenshot ${out#"$repo"/}/end-of-pass-stopped-wine.png)"
  else
    fail "end of pass: no \"Copying Stopped\" box after Abort"
  fi

  # Wine keeps no creation time of its own: a copy reads back the time it was
  # made. Sources made a moment before the pass have that time too, so that
  # their copies keep it.
  rm -f "$videos"/*
  for name in "$card"/*.MPG; do cp "$name" "$name.new" && mv "$name.new" "$name"; done
  drive enter
  if answer_end_box "Copying Complete" Done "$out/end-of-pass-done-wine.png" &&
    [[ $(cd "$videos" && ls -A | wc -l) == 3 ]]; then
    pass "end of pass: a pass that copied every file says \"Done\" (screenshot ${out#"$repo"/}/end-of-pass-done-wine.png)"
  else
    fail "end of pass: the full pass did not end with \"Done\" and three copies"
  fi
  if drive close 30 && app_ended; then :; else fail "end of pass: the program did not end"; fi
}

# The dialog at 150 % (Wine's DPI set to 144): it grows with the DPI and no
# static text is cut. The DPI is the prefix's; it is set back afterwards.
check_dpi_144() {
  echo "== Vidmend.exe at 144 DPI"
  [[ -f $exe && -n $driver ]] || { fail "dpi: no program or driver"; return; }
  local tests=$build/tests/win32/framework/vidmend_win32_framework_tests.exe
  local at96 at144
  start_app || { fail "dpi: the dialog did not open at 96 DPI"; return; }
  at96=$(drive_output rect Vidmend)
  drive close 30 && app_ended
  set_dpi 144
  if start_app; then
    at144=$(drive_output rect Vidmend)
    timeout 30 import -window root -crop "$at144" +repage "$out/main-dialog-wine-144dpi.png" 2>/dev/null
    drive close 30 && app_ended
  fi
  local w96=${at96%%x*} w144=${at144%%x*}
  if [[ $w96 =~ ^[0-9]+$ && $w144 =~ ^[0-9]+$ ]] && ((w144 * 100 >= w96 * 140 && w144 * 100 <= w96 * 160)); then
    pass "dpi: the dialog is ${at144%%+*} at 144 DPI, ${at96%%+*} at 96 (screenshot ${out#"$repo"/}/main-dialog-wine-144dpi.png)"
  else
    fail "dpi: the dialog is '${at144%%+*}' at 144 DPI, '${at96%%+*}' at 96: not 1.5 times"
  fi
  if [[ -f $tests ]] && timeout 120 "$wine" "$tests" --gtest_filter='Win32Dialogs.*' \
    </dev/null >"$out/dpi-144-texts.log" 2>&1; then
    pass "dpi: every static text of both dialogs shows whole at 144 DPI"
  else
    fail "dpi: a static text is cut at 144 DPI"
    tr -d '\r' <"$out/dpi-144-texts.log" | grep -E 'Failure|Expected|Which is|"' | sed 's/^/    /'
  fi
  set_dpi 96
}

set_dpi() {
  run_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
  run_wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}

check_resources
check_cli_resources
check_cli
check_cli_also
check_cli_special_files
check_killed_cli
check_cli_repair
check_dialog
check_end_of_pass_boxes
check_dpi_144
finish
