#!/usr/bin/env bash
# What a backup costs: a pass into one folder against the same pass with
# --also into a second one, each recording read once. First with the source on
# a loop device whose reads a blkio cgroup throttles to a card's 30 MB/s (needs
# root and cgroup v1's blkio), then with the source in the page cache: into two
# folders of FOLDER's disk, and into two tmpfs (root), the fastest storage
# there is. Runs alternate; the best run of each counts.
#   bench/backup_copy.sh CLI [FOLDER] [ROUNDS] [SIZE_MIB] [CARD_MIB]
set -euo pipefail
cli=$(realpath "$1")
folder=${2:-${TMPDIR:-/var/tmp}}
rounds=${3:-3}
size_mib=${4:-1024}
card_mib=${5:-256}
card_rate=$((30 * 1000 * 1000))

work=$(mktemp -d "$folder/vidmend-backup-XXXXXX")
cgroup=/sys/fs/cgroup/blkio/vidmend-backup-$$
loop=
cleanup() {
  mountpoint -q "$work/card" && umount "$work/card"
  mountpoint -q "$work/mem1" && umount "$work/mem1"
  mountpoint -q "$work/mem2" && umount "$work/mem2"
  [[ -n $loop ]] && losetup -d "$loop"
  [[ -d $cgroup ]] && rmdir "$cgroup"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/fast" "$work/card"
# Kept names (two digits, longer than 12 characters): every copy keeps its own.
head -c "$((size_mib << 20))" /dev/urandom >"$work/fast/00-large-recording.mpg"

one=$work/one two=$work/two  # the target folder and the backup
source "$(dirname "$0")/timing.sh"
seconds() {  # times a command into empty folders
  rm -rf "$one"/* "$two"/*
  mkdir -p "$one" "$two"
  timed "$@"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Compares one folder with two for the recordings in source; before runs
# before each run (to empty the card's cache).
compare() {
  local label=$1 source=$2 before=$3 mib=$4
  local once=() twice=()
  for round in $(seq 1 "$rounds"); do
    $before
    once+=("$(seconds $run "$cli" -q "$source" "$one")")
    $before
    twice+=("$(seconds $run "$cli" -q --also "$two" "$source" "$one")")
    printf '%s round %d: one folder %.2fs, two folders %.2fs\n' "$label" "$round" \
      "${once[-1]}" "${twice[-1]}"
  done
  local o t
  o=$(best "${once[@]}") t=$(best "${twice[@]}")
  printf 'best: %s, %s MiB: one folder %.2fs (%.0f MB/s), two folders %.2fs, two/one %s\n' \
    "$label" "$mib" "$o" "$(awk -v m="$mib" -v s="$o" 'BEGIN { print m * 1.048576 / s }')" "$t" \
    "$(ratio "$t" "$o")"
}

# Runs a command in the throttled cgroup.
throttled() { sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$cgroup" "$@"; }
remount_card() { umount "$work/card" && mount "$loop" "$work/card"; }

if [[ $(id -u) -eq 0 && -d /sys/fs/cgroup/blkio ]]; then
  truncate -s "$((card_mib + 64))M" "$work/card.img"
  mkfs.ext4 -q "$work/card.img"
  loop=$(losetup -f --show "$work/card.img")
  mount "$loop" "$work/card"
  head -c "$((card_mib << 20))" /dev/urandom >"$work/card/00-card-recording.mpg"
  mkdir "$cgroup"
  echo "$(($(stat -c '0x%t' "$loop"))):$(($(stat -c '0x%T' "$loop"))) $card_rate" \
    >"$cgroup/blkio.throttle.read_bps_device"
  run=throttled
  compare "card at 30 MB/s" "$work/card" remount_card "$card_mib"
else
  echo "card at 30 MB/s: skipped (needs root and the blkio cgroup)"
fi

run=
cat "$work/fast"/* >/dev/null  # every run starts from a warm cache
compare "source in the page cache, folders on one disk" "$work/fast" : "$size_mib"
if [[ $(id -u) -eq 0 ]]; then
  mkdir -p "$work/mem1" "$work/mem2"
  mount -t tmpfs -o size="$((size_mib + 64))m" tmpfs "$work/mem1"
  mount -t tmpfs -o size="$((size_mib + 64))m" tmpfs "$work/mem2"
  one=$work/mem1/one two=$work/mem2/two
  compare "source in the page cache, folders on two tmpfs" "$work/fast" : "$size_mib"
fi
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
