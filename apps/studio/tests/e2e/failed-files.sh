#!/usr/bin/env bash
# Zundrel Studio on a real X server when a save or an open fails, as a person meets it: an edit,
# the product's folder removed from a shell, Ctrl+S; then a truncated model file opened through
# File > Open and on the command line. Each time the message shows once, Return dismisses it and the
# window answers at once: Save As elsewhere writes the edit, Ctrl+O opens its dialog, Ctrl+Q quits.
# Starts its own Xvfb; needs Debian's xvfb and xdotool.
# Usage: failed-files.sh STUDIO_PROGRAM MODEL_FILE
set -euo pipefail

studio=$1
model=$2
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
for tool in xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "failed-files.sh: $tool is missing (./scripts/run-tests installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
studio_pid=
cleanup() {
  [ -n "$studio_pid" ] && kill "$studio_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "failed-files.sh: $*" >&2
  echo "  windows shown: $(shown_windows)" >&2
  [ -s "$work/studio.log" ] && sed 's/^/  studio: /' "$work/studio.log" >&2
  exit 1
}

start_xvfb "$work" || fail "no X server"
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mkdir "$work/project" "$work/elsewhere"
product="$work/project/product.zmodel.json"
cp "$model" "$product"
chmod u+w "$product"
# A model file cut in the middle, as a full disk or a killed copy leaves one.
head -c 200 "$model" >"$work/truncated.zmodel.json"

shown_windows() {
  local window names=()
  for window in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    names+=("\"$(xdotool getwindowname "$window" 2>/dev/null)\"")
  done
  echo "${names[*]:-none}"
}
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
# The number of windows shown whose name matches $1.
count_windows() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l
}
key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}
# A failure's message: shown once, then dismissed with Return; nothing is left over the window
# (the progress dialog of the work that failed least of all), which has the keyboard again.
dismiss_once() {
  local title=$1
  wait_window "$title"
  sleep 0.5
  [ "$(count_windows "$title")" -eq 1 ] || fail "\"$title\" shows $(count_windows "$title") times"
  key Return
  wait_window "$title" gone
  sleep 0.5
  [ "$(count_windows "$title")" -eq 0 ] || fail "\"$title\" came back"
  [ "$(count_windows '^Zundrel Studio$')" -eq 0 ] || fail "a progress dialog stays over the window"
  [ "$(count_windows '(Saving|Opening)')" -eq 0 ] || fail "a progress dialog stays over the window"
}
quit_studio() {
  wait_window "Zundrel Studio$"
  key ctrl+q
  for _ in $(seq 100); do
    kill -0 "$studio_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$studio_pid" 2>/dev/null && fail "the studio did not quit: the window does not answer"
  wait "$studio_pid" || fail "the studio quit with status $?"
  studio_pid=
}

# ---- A save into a folder that went ----
"$studio" --locale en "$product" >"$work/studio.log" 2>&1 &
studio_pid=$!
wait_window "^product.zmodel.json"
sleep 0.5
key ctrl+Down
key Return
wait_window "Edit Length"
xdotool type --delay 20 "150"
key Return
wait_window "Edit Length" gone
rm -rf "$work/project"
key ctrl+s
dismiss_once "Cannot save the product"

# Save As elsewhere works at once, and writes the edit.
wait_window "^product.zmodel.json"
key ctrl+shift+s
wait_window "Save Product As"
key ctrl+a
xdotool type --delay 10 "$work/elsewhere/saved.zmodel.json"
key Return
for _ in $(seq 100); do
  [ -s "$work/elsewhere/saved.zmodel.json" ] && break
  sleep 0.05
done
[ -s "$work/elsewhere/saved.zmodel.json" ] || fail "Save As after the failed save wrote nothing"
python3 - "$work/elsewhere/saved.zmodel.json" <<'PYTHON' || fail "the file saved elsewhere lost the edit"
import json, sys
with open(sys.argv[1], encoding="utf-8") as stream:
    saved = json.load(stream)
length = next(entry for entry in saved["root"]["parameters"] if entry["id"] == "Length")
assert abs(length["value"] - 0.15) < 1e-12, length["value"]
PYTHON

# ---- A truncated model file opened through File > Open ----
wait_window "^saved.zmodel.json"
key ctrl+o
wait_window "Open Product"
xdotool type --delay 10 "$work/truncated.zmodel.json"
key Return
dismiss_once "Cannot open the product"
# The product shown stays, and the window answers: the open dialog shows again.
wait_window "^saved.zmodel.json"
key ctrl+o
wait_window "Open Product"
key Escape
wait_window "Open Product" gone
quit_studio

# ---- A truncated model file on the command line ----
"$studio" --locale en "$work/truncated.zmodel.json" >"$work/studio.log" 2>&1 &
studio_pid=$!
dismiss_once "Cannot open the product"
wait_window "Zundrel Studio"
quit_studio
echo "failed-files.sh: a failed save and two failed opens each showed their message once and left the window usable"
