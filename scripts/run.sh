#!/usr/bin/env bash
# Sets everything up, builds Vidmend and starts the dialog program.
#   scripts/run.sh            the dialog
#   scripts/run.sh --cli ARGS vidmend-cli with ARGS
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDMEND_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ "${1:-}" = "--cli" ]; then
  shift
  exec "$build/cli/vidmend-cli" "$@"
fi
exec "$build/app/vidmend" "$@"
