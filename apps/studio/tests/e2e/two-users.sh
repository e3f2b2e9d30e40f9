#!/usr/bin/env bash
# Two people on one product, on a real X server: the sample put in an SQLite repository, two studios
# opened on it as alice and bob, each editing the length through the keyboard. Each edit is a
# revision in its author's name, the other window brings it in by itself, and the history lists
# both. Starts its own Xvfb; needs Debian's xvfb and xdotool (the README's commands install them).
# Usage: two-users.sh STUDIO_PROGRAM ZUNDREL_PROGRAM MODEL_FILE
set -euo pipefail

studio=$1
zundrel=$2
model=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
if ! command -v xdotool >/dev/null; then
  echo "two-users.sh: xdotool is missing (./scripts/run-tests installs it)" >&2
  exit 1
fi

work=$(mktemp -d)
alice=
bob=
cleanup() {
  for pid in $alice $bob; do kill "$pid" 2>/dev/null || true; done
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "two-users.sh: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && sed "s/^/  $(basename "$log" .log): /" "$log" >&2; done
  exit 1
}

start_xvfb "$work" || fail "no X server"
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

url="sqlite:$work/team.db"
"$zundrel" import "$model" "$url" >"$work/import.log" 2>&1 || fail "the import failed"

# The main window of the studio of process $1, once its title matches $2.
window_of() {
  local pid=$1 name=$2 window
  # Up to 20 s: a sanitized studio starts slowly, and an SQLite file is asked every 1.5 s.
  for _ in $(seq 400); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -n1) || true
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    sleep 0.05
  done
  return 1
}
# Gives the keyboard to the window of process $1 (there is no window manager to do so).
focus() {
  local window
  window=$(window_of "$1" "Zundrel Studio") || fail "no window of process $1"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.3
}
key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}
# Edits the length in the studio of process $1 through the keyboard: its row, Enter, the value.
edit_length() {
  focus "$1"
  key ctrl+Down
  key Return
  window_of "$1" "Edit Length" >/dev/null || fail "no edit panel in process $1"
  xdotool type --delay 20 "$2"
  key Return
}

"$studio" --locale en --author alice "$url#Bracket" >"$work/alice.log" 2>&1 &
alice=$!
"$studio" --locale en --author bob "$url#Bracket" >"$work/bob.log" 2>&1 &
bob=$!
# Each title says whose window it is.
window_of "$alice" "#Bracket at revision 1 \\(alice\\)" >/dev/null || fail "alice's window does not show revision 1 and alice"
window_of "$bob" "#Bracket at revision 1 \\(bob\\)" >/dev/null || fail "bob's window does not show revision 1 and bob"
sleep 0.5

edit_length "$alice" 150
window_of "$alice" "at revision 2" >/dev/null || fail "alice's edit made no revision"
# Bob's window hears of it without him doing anything.
window_of "$bob" "at revision 2" >/dev/null || fail "bob's window did not bring in revision 2"

edit_length "$bob" 130
window_of "$bob" "at revision 3" >/dev/null || fail "bob's edit made no revision"
window_of "$alice" "at revision 3" >/dev/null || fail "alice's window did not bring in revision 3"

history=$("$zundrel" history "$url" Bracket/Length) || fail "no history"
expected="alice  QORPLMParmEditCmd
  value: 0.12 → 0.15
bob  QORPLMParmEditCmd
  value: 0.15 → 0.13"
[ "$(sed -n 's/^revision [0-9]*  [^ ]*  //p; /^  /p' <<<"$history")" = "$expected" ] ||
  fail "the history is not alice's edit then bob's:
$history"

echo "two-users.sh: alice's and bob's edits are revisions 2 and 3, each window brought in the other's"
