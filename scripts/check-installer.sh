#!/usr/bin/env bash
# Checks the 64-bit Windows installer under Wine: a silent per-user install,
# the installed command line, the Installed apps entry, the AutoPlay handler and
# the Start-menu shortcut; a second install over it, an older one over a newer,
# a setup and an uninstall while Vidmend runs, one into another folder, one for
# all users; and the quiet uninstall, which must leave nothing of Vidmend but
# the user's settings.
#   scripts/check-installer.sh SETUP_EXE WINE_PREFIX
# The prefix is the installer's own (made here where missing), with a Wine
# server that ends soon after its last program, so that `wineserver -w` tells
# when a program and what it left running have finished. Run by
# scripts/test-windows.sh, with DISPLAY set. The last line reads
# "installer: N passed, N failed".
set -uo pipefail
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-windows.sh" "$2"
export WINEPREFIX=$2 WINEDEBUG=-all
version=$(sed -E 's/.*vidmend-([0-9.]+)-win64-setup\.exe$/\1/' <<<"$setup")
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# No menu entries of the Linux desktop for the shortcuts made under Wine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Vidmend'
handlers='Software\Microsoft\Windows\CurrentVersion\Explorer\AutoplayHandlers'
handler=VidmendCopyRecordingsOnArrival
progid='Software\Classes\Vidmend.CardArrival'
settings='HKCU\Software\VidmendByQuillon\Settings'

passed=0
failed=0
check() {  # description, command...
  local what=$1
  shift
  if "$@"; then
    echo "PASS $what"; passed=$((passed + 1))
  else
    echo "FAIL $what"; failed=$((failed + 1))
  fi
}

w() { timeout 120 "$wine" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
reg_values() { w reg query "$1"; }  # key: its values, or nothing
has_key() { w reg query "$1" >/dev/null && [[ -n $(w reg query "$1") ]]; }
unix_path() { timeout 60 winepath -u "$1" 2>/dev/null; }
value_of() {  # key, name
  reg_values "$1" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
start_menu() {  # hive
  local folder
  if [[ $1 == HKLM ]]; then folder=$(w cmd /c echo %ProgramData%); else folder=$(w cmd /c echo %AppData%); fi
  echo "$(unix_path "$folder")/Microsoft/Windows/Start Menu/Programs"
}

# The quiet uninstall from the entry: "PROGRAM" ARGUMENTS. It goes on in the
# background (the uninstaller runs from a copy of itself), so the server is
# waited for.
quiet_uninstall() {  # hive
  local command program arguments
  command=$(value_of "$1\\$uninstall_key" QuietUninstallString)
  program=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$command")
  arguments=$(sed -n 's/^"[^"]*" *//p' <<<"$command")
  [[ -n $program ]] || return 1
  # shellcheck disable=SC2086  # the arguments are words without spaces
  w "$program" $arguments
  timeout 120 wineserver -w
}

no_entry() { ! has_key "$1\\$uninstall_key"; }  # hive
no_handler() {  # hive
  ! has_key "$1\\$handlers\\Handlers\\$handler" && ! has_key "$1\\$progid" &&
    ! reg_values "$1\\$handlers\\EventHandlers\\PlayVideoFilesOnArrival" | grep -q "$handler" &&
    ! reg_values "$1\\$handlers\\EventHandlers\\MixedContentOnArrival" | grep -q "$handler"
}
matches() { [[ $1 == $2 ]]; }  # text, pattern (a backslash doubled)
settings_kept() { reg_values "$settings" | grep -q 'to directory'; }

installed_files_gone() {  # folder
  local file
  for file in Vidmend.exe vidmend-cli.exe README.txt LICENSE.txt uninstall.exe; do
    [[ ! -e $1/$file ]] || { echo "$1/$file is left"; return 1; }
  done
}

# Nothing left of an install into folder (a Unix path) for hive.
nothing_left() {  # hive, folder
  local hive=$1 folder=$2
  check "$hive: the uninstall removed every installed file" installed_files_gone "$folder"
  check "$hive: the uninstall removed the shortcuts" \
    test ! -e "$(start_menu "$hive")/Vidmend.lnk" -a ! -e "$(start_menu "$hive")/Vidmend command line.lnk"
  check "$hive: the uninstall removed the entry" no_entry "$hive"
  check "$hive: the uninstall removed the AutoPlay handler" no_handler "$hive"
}

entry_holds_its_values() {  # hive
  local values
  values=$(reg_values "$1\\$uninstall_key")
  for name in DisplayName DisplayVersion Publisher DisplayIcon InstallLocation UninstallString \
              QuietUninstallString EstimatedSize NoModify NoRepair; do
    grep -q "^ *$name " <<<"$values" || { echo "no $name in: $values"; return 1; }
  done
  grep -q "DisplayVersion *REG_SZ *$version\$" <<<"$values" && grep -q "NoModify *REG_DWORD *0x1\$" <<<"$values"
}

handler_registered() {  # hive, install folder (Windows path)
  local values
  values=$(reg_values "$1\\$handlers\\Handlers\\$handler")
  grep -q 'InvokeProgID *REG_SZ *Vidmend.CardArrival$' <<<"$values" &&
    grep -q 'InvokeVerb *REG_SZ *open$' <<<"$values" &&
    reg_values "$1\\$handlers\\EventHandlers\\PlayVideoFilesOnArrival" | grep -q "$handler" &&
    reg_values "$1\\$handlers\\EventHandlers\\MixedContentOnArrival" | grep -q "$handler" &&
    [[ $(value_of "$1\\$progid\\shell\\open\\command" '(Default)') == "\"$2\\Vidmend.exe\" \"%1\"" ]]
}

entries_named_vidmend() {  # hive
  w reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" | grep -ci 'Uninstall\\Vidmend$'
}

# Leftovers of an earlier run that stopped half-way.
for hive in HKCU HKLM; do
  command=$(value_of "$hive\\$uninstall_key" QuietUninstallString)
  [[ -n $command ]] && quiet_uninstall "$hive"
done

w reg add "$settings" /v "to directory" /t REG_SZ /d 'C:\Videos' /f >/dev/null

# One setup at a time: a second one, while the first shows its first page,
# ends with an error and installs nothing.
"$wine" "$setup" </dev/null >/dev/null 2>&1 &
first=$!
sleep 4
w "$setup" /S
second_status=${PIPESTATUS[0]}
kill "$first" 2>/dev/null
wait "$first" 2>/dev/null
timeout 120 wineserver -w
check "a second setup while one runs ends with status 2 and installs nothing" \
  test "$second_status $(no_entry HKCU && echo none)" = "2 none"

# Per user, silent.
w "$setup" /S
location=$(value_of "HKCU\\$uninstall_key" InstallLocation)
folder=$(unix_path "$location")
check "setup.exe /S installs per user into %LOCALAPPDATA%\\Programs\\Vidmend" \
  matches "$location|$(test -f "$folder/Vidmend.exe" && echo found)" '*\\AppData\\Local\\Programs\\Vidmend|found'
cli_version=$(cd /tmp && w "$folder/vidmend-cli.exe" --version)
check "the installed vidmend-cli.exe says \"$cli_version\"" test "$cli_version" = "vidmend-cli $version"
check "HKCU's entry holds its values" entry_holds_its_values HKCU
check "the AutoPlay handler starts the dialog with the card's folder" handler_registered HKCU "$location"
check "the Start-menu shortcuts \"Vidmend\" and \"Vidmend command line\" exist" \
  test -f "$(start_menu HKCU)/Vidmend.lnk" -a -f "$(start_menu HKCU)/Vidmend command line.lnk"
check "nothing is written for all users" no_entry HKLM

# Again over it: the same folder, one entry.
w "$setup" /S
check "a second install leaves one entry" test "$(entries_named_vidmend HKCU)" = 1
check "a second install keeps the folder" \
  test "$(value_of "HKCU\\$uninstall_key" InstallLocation)" = "$location"

# An older release over a newer one: refused when silent, nothing changed.
w reg add "HKCU\\$uninstall_key" /v DisplayVersion /t REG_SZ /d 99.0.0 /f >/dev/null
w "$setup" /S
older_status=${PIPESTATUS[0]}
check "an older setup over a newer install ends with status 2 and changes nothing" \
  test "$older_status $(value_of "HKCU\\$uninstall_key" DisplayVersion)" = "2 99.0.0"
w reg add "HKCU\\$uninstall_key" /v DisplayVersion /t REG_SZ /d "$version" /f >/dev/null

# While Vidmend runs, its file cannot be replaced or removed: a setup and the
# uninstall end with status 2, and the install stays whole.
"$wine" "$folder/Vidmend.exe" </dev/null >/dev/null 2>&1 &
running=$!
sleep 4
w "$setup" /S
setup_status=${PIPESTATUS[0]}
w "$folder/uninstall.exe" /S "_?=$location"
uninstall_status=${PIPESTATUS[0]}
kill "$running" 2>/dev/null
wait "$running" 2>/dev/null
timeout 120 wineserver -w
check "a setup while Vidmend runs ends with status 2" test "$setup_status" = 2
check "the uninstall while Vidmend runs ends with status 2 and removes nothing" \
  test "$uninstall_status $(test -f "$folder/vidmend-cli.exe" -a -f "$folder/uninstall.exe" && echo kept) $(no_entry HKCU || echo entry)" = "2 kept entry"

# Into another folder, which holds a file of the user's: the earlier one goes.
elsewhere=$(unix_path 'C:\VidmendElsewhere')
mkdir -p "$elsewhere"
echo "my notes" >"$elsewhere/notes.txt"
w "$setup" /S '/D=C:\VidmendElsewhere'
check "an install with /D= puts the programs there" test -f "$elsewhere/vidmend-cli.exe"
check "it removes the earlier install's folder" test ! -e "$folder"
check "it leaves one entry, for the new folder" \
  test "$(entries_named_vidmend HKCU) $(value_of "HKCU\\$uninstall_key" InstallLocation)" = '1 C:\VidmendElsewhere'

quiet_uninstall HKCU
nothing_left HKCU "$elsewhere"
check "the uninstall leaves the user's own file in the folder" \
  test "$(ls "$elsewhere" 2>&1)" = notes.txt
rm -rf "$elsewhere"
check "the uninstall keeps the user's settings" settings_kept

# For all users (Wine's user is an administrator, so no elevation is asked).
w "$setup" /S /AllUsers
location=$(value_of "HKLM\\$uninstall_key" InstallLocation)
folder=$(unix_path "$location")
check "/AllUsers installs into Program Files" \
  matches "$location|$(test -f "$folder/vidmend-cli.exe" && echo found)" '*\\Program Files\\Vidmend|found'
check "HKLM's entry holds its values" entry_holds_its_values HKLM
check "the uninstall string of an install for all users says so" \
  matches "$(value_of "HKLM\\$uninstall_key" QuietUninstallString)" '*" /S /AllUsers'
check "the AutoPlay handler is registered for all users" handler_registered HKLM "$location"
check "the shortcut is in the common Start menu" test -f "$(start_menu HKLM)/Vidmend.lnk"
quiet_uninstall HKLM
nothing_left HKLM "$folder"
check "HKLM: the uninstall removed the folder" test ! -e "$folder"

w reg delete "$settings" /f >/dev/null
echo "installer: $passed passed, $failed failed"
((failed == 0))
