#!/usr/bin/env bash
# Builds Vidmend for Windows with mingw-w64 and tests it under Wine:
#   - prepares the machine (scripts/setup-windows.sh),
#   - builds 64-bit in build-win64 and runs its tests under Wine on Xvfb,
#   - builds 32-bit in build-win32 (32-bit Wine cannot run here),
#   - checks that every exe imports Windows system DLLs only.
# Exits non-zero on any failure; the last line reads "N passed, N failed".
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build64=${VIDMEND_BUILD_WIN64:-$repo/build-win64}
build32=${VIDMEND_BUILD_WIN32:-$repo/build-win32}
export WINEPREFIX=$build64/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# The targets that make up the Windows build, where their folders exist yet.
wanted_targets=(vidmend_engine_tests vidmend_win32_tests vidmend_win32_framework_tests vidmend vidmend-cli)
# Test folders whose tests run under Wine.
test_dirs=(tests/engine tests/win32)
# The DLLs an exe may import: Windows' own.
system_dlls='^(kernel32|user32|gdi32|advapi32|comctl32|comdlg32|shell32|shlwapi|ole32|msvcrt|ntdll|uxtheme|version)\.dll$'

step() { echo "== $*"; }

"$repo/scripts/setup-windows.sh" "$WINEPREFIX"

configure() {  # build-dir toolchain
  mkdir -p "$1"
  cmake -S "$repo" -B "$1" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw-$2.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVIDMEND_GUI=ON \
    -DVIDMEND_WINEPREFIX="$WINEPREFIX" >"$1/configure.log" 2>&1 ||
    { cat "$1/configure.log"; return 1; }
}

existing_targets() {  # build-dir
  local all
  all=$(ninja -C "$1" -t targets all | sed -n 's/^\([^:]*\): .*/\1/p')
  for t in "${wanted_targets[@]}"; do
    if grep -qx "$t" <<<"$all"; then echo "$t"; fi
  done
}

build() {  # build-dir
  mapfile -t targets < <(existing_targets "$1")
  if ! printf '%s\n' "${targets[@]}" | grep -qx vidmend_win32_tests; then
    hookup_missing=1
  fi
  cmake --build "$1" -j2 --target "${targets[@]}"
}
hookup_missing=0

step "64-bit build in $build64"
configure "$build64" x86_64
build "$build64"

step "32-bit build in $build32"
configure "$build32" i686
build "$build32"

step "imports"
imports_ok=1
while IFS= read -r -d '' exe; do
  case $exe in
    "$build32"/*) objdump=i686-w64-mingw32-objdump ;;
    *) objdump=x86_64-w64-mingw32-objdump ;;
  esac
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -fu)
  echo "${exe#"$repo"/}:" $dlls
  while read -r dll; do
    if [[ -n $dll ]] && ! grep -Eqi "$system_dlls" <<<"$dll"; then
      echo "test-windows: ${exe#"$repo"/} imports $dll" >&2
      imports_ok=0
    fi
  done <<<"$dlls"
done < <(find "$build64" "$build32" \( -name 'wineprefix*' -o -name googletest -o -name CMakeFiles \) -prune \
           -o -name '*.exe' -print0)

step "tests under Wine"
# Wine opens windows on this display; a display-less wineserver would make
# every dialog fail, so the display comes first.
source "$repo/scripts/lib/wine-display.sh"
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_private_display || { echo "test-windows: no free X display" >&2; exit 1; }
# One server and one set of Wine's own background processes for every test.
start_wine_server "$(command -v wine64 || echo /usr/lib/wine/wine64)"

passed=0
failed=0
for dir in "${test_dirs[@]}"; do
  [[ -d $build64/$dir ]] || continue
  log=$build64/${dir//\//-}.ctest.log
  # A Wine process now and then dies as it starts; a test gets three tries.
  ctest --test-dir "$build64/$dir" -j2 --output-on-failure --timeout 300 --repeat until-pass:3 2>&1 | tee "$log" || true
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  if [[ -z $summary ]]; then
    echo "test-windows: no test summary from $dir" >&2
    failed=$((failed + 1))
    continue
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done

# Runs a script whose last line reads "NAME: N passed, N failed" and adds its
# counts; a script that ends without that line counts as one failure.
run_counted() {  # name, command...
  local name=$1 log summary counted_passed counted_failed
  shift
  log=$build64/$name.log
  "$@" 2>&1 | tee "$log" || true
  summary=$(grep -E "^$name: [0-9]+ passed, [0-9]+ failed\$" "$log" | tail -1 || true)
  if [[ -n $summary ]]; then
    read -r counted_passed counted_failed < <(sed -E 's/.* ([0-9]+) passed, ([0-9]+) failed/\1 \2/' <<<"$summary")
    passed=$((passed + counted_passed))
    failed=$((failed + counted_failed))
  else
    echo "test-windows: no result from ${1#"$repo"/}" >&2
    failed=$((failed + 1))
  fi
}

step "end to end under Wine"
run_counted e2e-windows "$repo/scripts/e2e-windows.sh" "$build64"

step "zips"
# Each zip holds the two programs, README.txt and LICENSE.txt; the 64-bit
# one's vidmend-cli.exe runs from where it was unpacked.
zips=$build64/zips
if VIDMEND_BUILD_WIN64=$build64 VIDMEND_BUILD_WIN32=$build32 \
  "$repo/scripts/package.sh" --zips --out "$zips" >"$zips.log" 2>&1; then
  for bits in 64 32; do
    zip=$(ls "$zips"/vidmend-*-win$bits.zip)
    listed=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
    if [[ $listed == "LICENSE.txt README.txt Vidmend.exe vidmend-cli.exe " ]]; then
      echo "PASS ${zip##*/} holds $listed"; passed=$((passed + 1))
    else
      echo "FAIL ${zip##*/} holds $listed"; failed=$((failed + 1))
    fi
  done
  unpacked=$(mktemp -d)
  unzip -q "$(ls "$zips"/vidmend-*-win64.zip)" -d "$unpacked"
  version=$(timeout 60 "$(command -v wine64 || echo /usr/lib/wine/wine64)" \
    "$unpacked"/vidmend-*/vidmend-cli.exe --version </dev/null 2>/dev/null | tr -d '\r')
  rm -rf "$unpacked"
  if [[ $version == "vidmend-cli "* ]]; then
    echo "PASS the unpacked win64 zip's vidmend-cli.exe says \"$version\""; passed=$((passed + 1))
  else
    echo "FAIL the unpacked win64 zip's vidmend-cli.exe says \"$version\""; failed=$((failed + 1))
  fi
else
  sed 's/^/    /' "$zips.log"
  echo "FAIL scripts/package.sh --zips"; failed=$((failed + 1))
fi

step "installer"
# The 64-bit installer under Wine, in a prefix of its own; the 32-bit one is
# built beside it (32-bit Wine cannot run here).
setup64=$(ls "$zips"/vidmend-*-win64-setup.exe 2>/dev/null | head -n1)
if [[ -n $setup64 && -n $(ls "$zips"/vidmend-*-win32-setup.exe 2>/dev/null) ]]; then
  run_counted installer "$repo/scripts/check-installer.sh" "$setup64" "$build64/wineprefix-installer"
else
  echo "FAIL the installers are not beside the zips"; failed=$((failed + 1))
fi

if ((imports_ok == 0)); then
  echo "test-windows: an exe imports a DLL that is not part of Windows" >&2
  failed=$((failed + 1))
fi
if ((hookup_missing)); then
  echo "test-windows: tests/win32 is not part of the build; tests/CMakeLists.txt needs:" >&2
  echo "  if(WIN32) vidmend_add_optional(win32) endif()" >&2
  failed=$((failed + 1))
fi
echo "windows: $passed passed, $failed failed"
((failed == 0))
