#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, then runs each for SECONDS on its seed
# corpus. A crash, a leak, a hang or an out-of-bounds access fails the run,
# and the input that caused it is kept beside the seeds
# (tests/fuzz/corpus/TARGET/crash-..., leak-..., timeout-...), so that every
# later run replays it first.
#   tests/fuzz/run_fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-20}
compiler=clang++-14

if ! command -v "$compiler" >/dev/null; then
  echo "$compiler is missing: scripts/setup.sh installs it" >&2
  exit 1
fi
cmake -S "$here/targets" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
if ! cmake --build "$build" --parallel 2 >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in sidecar program_stream block_correction transport_stream camera_clock play_list; do
  seeds="$here/corpus/$target"
  found="$build/corpus/$target"
  mkdir -p "$found"
  log="$build/$target.log"
  if "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$seeds/" "$found" "$seeds" \
      >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    echo "fuzz_$target FAILED; the input is kept in $seeds:" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit $status
