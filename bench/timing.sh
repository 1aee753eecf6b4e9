# What the bench scripts share: the seconds a command takes once the disk has
# settled (after removing "$work/out"), and the best of several runs.
seconds() {
  rm -rf "$work/out"
  sync
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

best() { printf '%s\n' "$@" | sort -g | head -n1; }
