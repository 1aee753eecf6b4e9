#!/usr/bin/env bash
# Sets everything up, builds Vidmend with the sanitizers on and runs every test;
# then cross-builds the Windows programs and runs their tests under Wine.
#   scripts/test.sh [--linux-only] [CTEST ARGS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
windows=1
if [ "${1:-}" = "--linux-only" ]; then
  windows=0
  shift
fi
"$top/scripts/setup.sh"
build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIDMEND_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@")
if [ "$windows" = 1 ]; then
  VIDMEND_BUILD_WIN64="$top/build/win64" VIDMEND_BUILD_WIN32="$top/build/win32" \
    "$top/scripts/test-windows.sh"
fi
