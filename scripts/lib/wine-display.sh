# Sourced by the Windows scripts: a private X display and one Wine server for
# every program that a script runs.

# Starts Xvfb on a free display, exports DISPLAY and sets xvfb_pid. Returns 1
# when no display is free.
start_private_display() {
  local n display=
  for n in $(seq 90 130); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
  done
  [[ -n $display ]] || return 1
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X$display ]] && break
    sleep 0.1
  done
  export DISPLAY=:$display
}

# Starts Wine's server and its background processes here, with no pipe of the
# caller attached: a background process started by a later program would hold
# that program's output open, and whoever reads it would wait.
start_wine_server() {  # wine-binary
  wineserver -p 120
  timeout 60 "$1" cmd /c exit >/dev/null 2>&1 </dev/null
}
