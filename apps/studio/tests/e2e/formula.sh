#!/usr/bin/env bash
# A formula typed in Zundrel Studio on a real X server, through the keyboard as a person would: the
# product opened from the command line, the Formula cell of Area reached with the arrows, F2, a
# formula typed, Enter; then Length's value typed in its cell, and Ctrl+S after each. The saved files
# hold the formula, its value, and the values of everything that reads Length, recomputed.
# Starts its own Xvfb; needs Debian's xvfb and xdotool (the README's commands install them).
# Usage: formula.sh STUDIO_PROGRAM MODEL_FILE
set -euo pipefail

studio=$1
model=$2
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
for tool in xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "formula.sh: $tool is missing (./scripts/run-tests installs it)" >&2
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
  echo "formula.sh: $*" >&2
  [ -s "$work/studio.log" ] && sed 's/^/  studio: /' "$work/studio.log" >&2
  exit 1
}

start_xvfb "$work" || fail "no X server"

# The sanitizer build checks leaks at exit: what system libraries keep is not the studio's.
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

product="$work/product.zmodel.json"
cp "$model" "$product"
chmod u+w "$product"

source "$(dirname "${BASH_SOURCE[0]}")/keys.sh"

# Saves with Ctrl+S and waits until the file differs from what it held.
save() {
  cp "$product" "$work/before.json"
  key ctrl+s
  for _ in $(seq 100); do
    cmp -s "$product" "$work/before.json" || return 0
    sleep 0.05
  done
  fail "Ctrl+S wrote nothing"
}
# Checks the saved file: each argument is ID=VALUE or ID:FORMULA.
check() {
  python3 - "$product" "$@" <<'PYTHON' || fail "the saved file is not as expected after $step"
import json, sys
with open(sys.argv[1], encoding="utf-8") as stream:
    saved = json.load(stream)
parameters = {entry["id"]: entry for entry in saved["root"]["parameters"]}
for expected in sys.argv[2:]:
    if "=" in expected:
        name, value = expected.split("=", 1)
        got = parameters[name]["value"]
        assert abs(got - float(value)) <= 1e-12 * abs(float(value)), f"{name} = {got}, not {value}"
    else:
        name, formula = expected.split(":", 1)
        got = parameters[name].get("formula")
        assert got == formula, f"{name}'s formula is {got!r}, not {formula!r}"
PYTHON
}

"$studio" --locale en "$product" >"$work/studio.log" 2>&1 &
studio_pid=$!
wait_window "^product.zmodel.json"
sleep 0.5

# The tree has the keyboard: Tab gives it to the table of Bracket's parameters, its first row
# (Length) current; then Width, Thickness, Area; the first column, then Title, Value, Formula.
key Tab
key Down Down Down
key Home Right Right Right
key F2
xdotool type --delay 20 "Length * Width"
key Return
step="the formula"
save
check "Area:Length * Width" Area=0.005 Mass=0.2

# Length's value cell: three rows up, one column left.
key Up Up Up Left
key F2
key ctrl+a
xdotool type --delay 20 "200"
key Return
step="the edit of Length"
save
check Length=0.2 Area=0.01 Volume=4e-05 Mass=0.314 "Area:Length * Width"

key ctrl+q
for _ in $(seq 100); do
  kill -0 "$studio_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$studio_pid" 2>/dev/null && fail "the studio did not quit"
wait "$studio_pid" || fail "the studio quit with status $?"
studio_pid=
echo "formula.sh: Area = Length * Width typed in its cell, then Length 200: Area, Volume and Mass follow"
