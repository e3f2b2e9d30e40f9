# Sourced by the scripts that drive the studio through the keyboard on a real X server, after
# they define fail: finding a window and giving it the keyboard, the focused window's title, keys.

# Waits until a window whose name matches $1 shows, and gives it the keyboard (there is no window
# manager to do so); with "gone", waits until none shows.
wait_window() {
  local name=$1 state=${2:-shown} window
  for _ in $(seq 200); do
    if window=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n1) && [ -n "$window" ]; then
      if [ "$state" = shown ]; then
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        sleep 0.2
        return 0
      fi
    else
      [ "$state" = gone ] && return 0
    fi
    sleep 0.05
  done
  fail "window \"$name\" is not $state"
}
title() {
  xdotool getwindowfocus getwindowname 2>/dev/null || true
}
key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}
