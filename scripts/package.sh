#!/usr/bin/env bash
# Builds the packages from Release builds:
#   vidmend_<version>_amd64.deb        (build/package)
#   vidmend-<version>-win64.zip        (build/win64, as scripts/test.sh uses it)
#   vidmend-<version>-win32.zip        (build/win32)
#   vidmend-<version>-win64-setup.exe  (the installers, beside the zips)
#   vidmend-<version>-win32-setup.exe
#
#   scripts/package.sh [--deb | --zips] [--out FOLDER]
#
# Both kinds by default; the packages land in FOLDER (default out/). The build
# folders are reused, so a second run builds only what changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/out
kinds=(deb zips)
while (($#)); do
  case $1 in
    --deb) kinds=(deb) ;;
    --zips) kinds=(zips) ;;
    --out) out=$2; shift ;;
    *) echo "usage: scripts/package.sh [--deb | --zips] [--out FOLDER]" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

deb() {
  "$top/scripts/setup.sh"
  local build=${VIDMEND_BUILD_PACKAGE:-$top/build/package}
  # Debian's own hardening flags, all of them, as its packaging tools would set.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDMEND_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$build" -j2 --target vidmend vidmend-cli vidmend_packaging_files
  (cd "$build" && cpack -G DEB -B "$out/cpack-deb" >/dev/null)
  mv "$out"/cpack-deb/vidmend_*.deb "$out"/
  rm -rf "$out/cpack-deb"
  ls "$out"/vidmend_*_amd64.deb
}

zip_of() {  # build folder, toolchain
  local build=$1
  cmake -S "$top" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-$2.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVIDMEND_GUI=ON >/dev/null
  cmake --build "$build" -j2 --target vidmend vidmend-cli vidmend_installer
  (cd "$build" && cpack -G ZIP -B "$out/cpack-zip" >/dev/null)
  mv "$out"/cpack-zip/vidmend-*.zip "$out"/
  rm -rf "$out/cpack-zip"
  cp "$build"/vidmend-*-setup.exe "$out"/
}

zips() {
  "$top/scripts/setup-windows.sh" "${VIDMEND_BUILD_WIN64:-$top/build/win64}/wineprefix"
  zip_of "${VIDMEND_BUILD_WIN64:-$top/build/win64}" x86_64
  zip_of "${VIDMEND_BUILD_WIN32:-$top/build/win32}" i686
  ls "$out"/vidmend-*-win64.zip "$out"/vidmend-*-win32.zip "$out"/vidmend-*-win{64,32}-setup.exe
}

for kind in "${kinds[@]}"; do "$kind"; done
