# Sourced by the scripts that run the studio on a real X server: start_xvfb starts an Xvfb of its
# own on a free display and exports DISPLAY; stop_xvfb ends it. Needs Debian's xvfb.

xvfb_pid=

start_xvfb() {
  local folder=$1
  if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is missing (./scripts/run-tests installs it)" >&2
    return 1
  fi
  # Xvfb picks a free display number and writes it to the descriptor given.
  exec 3>"$folder/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$folder/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$folder/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$folder/display" ]; then
    echo "Xvfb did not start: $(cat "$folder/xvfb.log")" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$folder/display")"
  export QT_QPA_PLATFORM=xcb
  unset QT_QPA_PLATFORMTHEME
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=
}
