#!/usr/bin/env bash
# What a durable copy costs: vidmend-cli against dd with fsync on one large
# recording, and against cp -r + sync on many small ones. Runs alternate, and
# the best run of each counts: the disk's flush time swings widely between
# identical runs.
#   bench/durable_copy.sh CLI [FOLDER] [ROUNDS] [SIZE_MIB] [SMALL_FILES]
set -euo pipefail
. "$(dirname "$0")/timing.sh"
cli=$(realpath "$1")
folder=${2:-${TMPDIR:-/var/tmp}}
rounds=${3:-8}
size_mib=${4:-1024}
small_files=${5:-400}

work=$(mktemp -d "$folder/vidmend-durable-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/large" "$work/small"
# Kept names (two digits, longer than 12 characters): every copy keeps its own.
head -c "$((size_mib << 20))" /dev/urandom >"$work/large/00-large-recording.mpg"
for i in $(seq -w 1 "$small_files"); do
  head -c $((1 << 20)) /dev/urandom >"$work/small/00-small-recording-$i.mpg"
done
cat "$work/large"/* "$work/small"/* >/dev/null  # every run starts from a warm cache

pass() { mkdir "$work/out" && "$cli" -q "$1" "$work/out"; }
dd_copy() { mkdir "$work/out" && dd if="$1" of="$work/out/copy" bs=1M conv=fsync status=none; }
cp_sync() { cp -r "$1" "$work/out" && sync; }


large_pass=() large_dd=() small_pass=() small_cp=()
for round in $(seq 1 "$rounds"); do
  large_dd+=("$(seconds dd_copy "$work/large/00-large-recording.mpg")")
  large_pass+=("$(seconds pass "$work/large")")
  small_cp+=("$(seconds cp_sync "$work/small")")
  small_pass+=("$(seconds pass "$work/small")")
  printf 'round %d: %s MiB dd %.2fs pass %.2fs | %s x 1 MiB cp+sync %.2fs pass %.2fs\n' \
    "$round" "$size_mib" "${large_dd[-1]}" "${large_pass[-1]}" \
    "$small_files" "${small_cp[-1]}" "${small_pass[-1]}"
done
rm -rf "$work/out"

ld=$(best "${large_dd[@]}") lp=$(best "${large_pass[@]}")
sc=$(best "${small_cp[@]}") sp=$(best "${small_pass[@]}")
printf 'best: %s MiB: dd %.2fs, pass %.2fs, dd/pass %.2f\n' "$size_mib" "$ld" "$lp" \
  "$(awk -v a="$ld" -v b="$lp" 'BEGIN { print a / b }')"
printf 'best: %s x 1 MiB: cp+sync %.2fs, pass %.2fs, cp/pass %.2f\n' "$small_files" "$sc" \
  "$sp" "$(awk -v a="$sc" -v b="$sp" 'BEGIN { print a / b }')"
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
