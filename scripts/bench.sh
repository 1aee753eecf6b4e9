#!/usr/bin/env bash
# Measures a copy pass against a plain 1 MiB read/write loop on the same file,
# then what hashing and read-back verification cost it, and vidmend-cli --check
# and --repair against cat on a file to mend, and last a durable copy against dd
# with fsync and against cp -r + sync.
#   scripts/bench.sh [SIZE_MIB] [FOLDER]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDMEND_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vidmend_bench vidmend_bench_checks vidmend_repair_bench vidmend-cli
"$build/bench/vidmend_bench" --size-mib "${1:-1024}" --folder "${2:-${TMPDIR:-/var/tmp}}" \
  --cli "$build/cli/vidmend-cli"
"$build/bench/vidmend_bench_checks" --size-mib "${1:-1024}" --folder "${2:-${TMPDIR:-/var/tmp}}"
"$build/bench/vidmend_repair_bench" --size-mib "${1:-1024}" --folder "${2:-${TMPDIR:-/var/tmp}}" \
  --cli "$build/cli/vidmend-cli"
"$top/bench/durable_copy.sh" "$build/cli/vidmend-cli" "${2:-${TMPDIR:-/var/tmp}}" 8 "${1:-1024}"
cmake --build "$build" -j "$(nproc)" --target vidmend_bench_clock_reader
"$build/bench/vidmend_bench_clock_reader"
