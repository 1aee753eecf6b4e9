# Sourced by the dialog's end-to-end scripts, which set top, build and binary.

# The first time through, runs the script again under a private X server and
# ends there; under it, makes a work folder (work) that goes at the end, with
# the program (pid) killed where it still runs.
start_under_xvfb() {  # script, arguments...
  if [ "${VIDMEND_UNDER_XVFB:-}" != 1 ]; then
    for tool in Xvfb xvfb-run xdotool import; do
      command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
    done
    [ -x "$binary" ] || { echo "no program at $binary: build it first" >&2; exit 1; }
    VIDMEND_UNDER_XVFB=1 exec timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  fi
  work=$(mktemp -d)
  pid=
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
}

# After Copy Files was pressed: waits for the "Done" box, takes a picture of
# the screen where one is named, dismisses the box, closes the dialog and
# waits for the program to end.
# Uses the caller's main (the dialog's window), pid (the program) and fail().
close_after_done() {  # [screenshot]
  local done_box
  done_box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Copying Complete$' | head -n1) ||
    fail 'no "Done" box'
  sleep 0.3
  if [ -n "${1:-}" ]; then import -window root "$1"; fi
  xdotool windowfocus --sync "$done_box"
  xdotool key Return
  sleep 0.3
  xdotool windowfocus --sync "$main"
  xdotool key Escape
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end when its dialog closed"
  wait "$pid" || true
  pid=
}
