# Sourced by the scripts that run the studio on a real X server: start_xvfb starts an Xvfb of its
# own on a free display, waits until the display accepts connections and exports DISPLAY; stop_xvfb
# ends it. Needs Debian's xvfb and x11-utils.

xvfb_pid=

# One try: Xvfb picks a free display number and writes it to the descriptor given; true once a
# client has connected to that display while this Xvfb still runs.
xvfb_try_start() {
  local folder=$1 display=
  : >"$folder/display"
  exec 3>"$folder/display"
  # Not the lock's descriptor: the server would hold the lock for as long as it runs. No reset:
  # once the probe below, its last client, leaves, a server would start over and close the studio
  # connecting meanwhile.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$folder/xvfb.log" 2>&1 9>&- &
  xvfb_pid=$!
  exec 3>&-
  # Up to a minute: a loaded machine may take that long to start a server.
  for _ in $(seq 600); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    display=$(head -n1 "$folder/display")
    if [ -n "$display" ] && xdpyinfo -display ":$display" >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$display"
      return 0
    fi
    sleep 0.1
  done
  stop_xvfb
  return 1
}

start_xvfb() {
  local folder=$1 attempt tool
  for tool in Xvfb xdpyinfo flock; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is missing (./scripts/run-tests installs it)" >&2
      return 1
    fi
  done
  # Two servers that choose a display at the same moment can both take one number, and the first
  # to end then takes the other's socket with it: the scripts' servers start one at a time, each
  # once its display answers.
  exec 9>>"${TMPDIR:-/tmp}/zundrel-xvfb.lock"
  if ! flock -w 300 9; then
    exec 9>&-
    echo "Xvfb did not start: another script kept the start lock for 5 minutes" >&2
    return 1
  fi
  for attempt in 1 2 3; do
    if xvfb_try_start "$folder"; then
      exec 9>&-
      export QT_QPA_PLATFORM=xcb
      unset QT_QPA_PLATFORMTHEME
      return 0
    fi
    echo "Xvfb start $attempt of 3 failed: $(tr '\n' ' ' <"$folder/xvfb.log")" >&2
  done
  exec 9>&-
  echo "Xvfb did not start" >&2
  return 1
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=
}
