#!/usr/bin/env bash
# Zundrel Studio on a real X server, driven through the keyboard as a person would: open a product
# (Ctrl+O and its path), Ctrl+Down, Enter on the row, a value typed, Enter, Ctrl+Z, Ctrl+S; then the
# saved file is checked. Starts its own Xvfb; needs Debian's xvfb and xdotool (the README's
# commands install them).
# Usage: keyboard.sh STUDIO_PROGRAM MODEL_FILE
set -euo pipefail

studio=$1
model=$2
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
for tool in xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "keyboard.sh: $tool is missing (./scripts/run-tests installs it)" >&2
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
  echo "keyboard.sh: $*" >&2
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

"$studio" --locale en >"$work/studio.log" 2>&1 &
studio_pid=$!
wait_window "Zundrel Studio"
sleep 0.5

# Open the product through the file dialog.
key ctrl+o
wait_window "Open Product"
xdotool type --delay 10 "$product"
key Return
wait_window "^product.zmodel.json"
sleep 0.5

# From the product's row, the next row (Length) is made current, then opened.
key ctrl+Down
key Return
wait_window "Edit Length"
xdotool type --delay 20 "150"
key Return
wait_window "Edit Length" gone
case "$(title)" in
*"*"*) ;;
*) fail "no unsaved change after the edit (title \"$(title)\")" ;;
esac

key ctrl+z
case "$(title)" in
*"*"*) fail "the edit was not undone (title \"$(title)\")" ;;
esac
before=$(stat -c %Y.%s "$product")
cp "$product" "$work/before.json"
key ctrl+s
for _ in $(seq 100); do
  cmp -s "$product" "$work/before.json" || break
  sleep 0.05
done
cmp -s "$product" "$work/before.json" && fail "Ctrl+S wrote nothing (file $before unchanged)"

key ctrl+q
for _ in $(seq 100); do
  kill -0 "$studio_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$studio_pid" 2>/dev/null && fail "the studio did not quit"
wait "$studio_pid" || fail "the studio quit with status $?"
studio_pid=

# The saved file: the platform's own writing of the product, with the edit taken back.
python3 - "$product" <<'PYTHON' || fail "the saved file is not as expected"
import json, sys
with open(sys.argv[1], encoding="utf-8") as stream:
    saved = json.load(stream)
assert saved["format"] == "zundrel-model", saved.get("format")
assert "displayBO" in saved["settings"], "not written by the studio"
length = next(entry for entry in saved["root"]["parameters"] if entry["id"] == "Length")
assert abs(length["value"] - 0.12) < 1e-12, length["value"]
PYTHON
echo "keyboard.sh: open, Ctrl+Down, Enter, 150, Enter, Ctrl+Z, Ctrl+S: the saved file holds the undone edit"
