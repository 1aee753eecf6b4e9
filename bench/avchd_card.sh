#!/usr/bin/env bash
# What copying an AVCHD card costs: vidmend-cli -r -e MTS on a card of
# transport-stream recordings (192-byte packets; a camera clock is looked for
# in the first bytes of each) against dd with fsync of the same files, and
# against the same pass over the same bytes named .mpg (the copy pass as it
# was before HD cards). Runs alternate, and the best run of each counts.
#   bench/avchd_card.sh CLI [FOLDER] [ROUNDS] [FILES] [FILE_MIB]
set -euo pipefail
. "$(dirname "$0")/timing.sh"
cli=$(realpath "$1")
folder=${2:-${TMPDIR:-/var/tmp}}
rounds=${3:-5}
files=${4:-4}
file_mib=${5:-256}

work=$(mktemp -d "$folder/vidmend-avchd-XXXXXX")
trap 'rm -rf "$work"' EXIT
stream="$work/card/PRIVATE/AVCHD/BDMV/STREAM"
mkdir -p "$stream" "$work/mpg"
for i in $(seq 1 "$files"); do
  name=$(printf '%05d' "$i")
  python3 - "$stream/$name.MTS" "$file_mib" <<'PY'
import os, sys
packets = (int(sys.argv[2]) << 20) // 192
with open(sys.argv[1], "wb") as out:
    left = packets
    while left:
        n = min(left, 8192)
        chunk = bytearray(os.urandom(192 * n))
        chunk[4::192] = b"\x47" * n  # a sync byte behind each arrival-time prefix
        out.write(chunk)
        left -= n
PY
  # No camera clock in these streams: each is named after its own file time.
  touch -d "2009-06-27 09:33:$((10 + i))" "$stream/$name.MTS"
  # Kept names (two digits, longer than 12 characters) for the .mpg pass.
  ln "$stream/$name.MTS" "$work/mpg/00-recording-$name.mpg"
done
cat "$stream"/* >/dev/null  # every run starts from a warm cache

card_pass() { mkdir "$work/out" && "$cli" -q -r -e MTS "$work/card" "$work/out"; }
mpg_pass() { mkdir "$work/out" && "$cli" -q "$work/mpg" "$work/out"; }
dd_copy() {
  mkdir "$work/out"
  for f in "$stream"/*; do dd if="$f" of="$work/out/${f##*/}" bs=1M conv=fsync status=none; done
}

card=() mpg=() dd=()
for round in $(seq 1 "$rounds"); do
  dd+=("$(seconds dd_copy)")
  card+=("$(seconds card_pass)")
  mpg+=("$(seconds mpg_pass)")
  printf 'round %d: %s x %s MiB dd %.2fs, MTS card %.2fs, same bytes as .mpg %.2fs\n' \
    "$round" "$files" "$file_mib" "${dd[-1]}" "${card[-1]}" "${mpg[-1]}"
done
rm -rf "$work/out"
d=$(best "${dd[@]}") c=$(best "${card[@]}") m=$(best "${mpg[@]}")
printf 'best: dd %.2fs, MTS card %.2fs, .mpg %.2fs; dd/card %.2f, mpg/card %.2f\n' "$d" "$c" "$m" \
  "$(awk -v a="$d" -v b="$c" 'BEGIN { print a / b }')" \
  "$(awk -v a="$m" -v b="$c" 'BEGIN { print a / b }')"
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
