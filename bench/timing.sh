# Timing helpers shared by the benchmark scripts (sourced, not run).

# Runs a command after the disk has settled; prints its seconds. A command
# that fails fails the benchmark: its time would measure nothing.
timed() {
  sync
  local start end
  start=$(date +%s.%N)
  if ! "$@"; then
    echo "benchmark: failed: $*" >&2
    return 1
  fi
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

# Times a command into a fresh "$work/out" folder.
seconds() {
  rm -rf "$work/out"
  timed "$@"
}

# The least of the numbers given.
best() { printf '%s\n' "$@" | sort -g | head -n1; }
