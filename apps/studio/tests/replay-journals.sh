#!/usr/bin/env bash
# Every journal of tests/journals, those on a repository (repository/) among them, replayed by
# `zundrel replay` and by `zundrel-studio --replay` in the window (offscreen): both must give the
# same status, the same transcript and the same errors, line by line. Each front end replays all of
# them in one process, in a copy of its own of the journals and the samples some of them open, so
# that the saves and commits of one never meet the other's. The repository journals share
# repository/team.db, made fresh in each copy from models/edit.zmodel.json.
# Usage: replay-journals.sh STUDIO RUNNER SOURCE_DIR
set -euo pipefail
studio=$(realpath "$1")
runner=$(realpath "$2")
source=$(realpath "$3")
journals=$source/tests/journals

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
# What the offscreen platform says it cannot do is no part of a transcript.
export QT_LOGGING_RULES="default.warning=false"

cd "$journals"
mapfile -t names < <(ls -1 ./*.zjl repository/*.zjl | sed 's|^\./||')
if [ "${#names[@]}" -lt 2 ] || ! printf '%s\n' "${names[@]}" | grep -q '^repository/'; then
  echo "replay-journals: no journals, or none on a repository, in $journals" >&2
  exit 1
fi

# replay SIDE COMMAND...: in a fresh copy named SIDE; status, transcript and errors beside it.
replay() {
  local side=$1
  shift
  mkdir -p "$work/$side/copy/tests"
  cp -r "$journals" "$work/$side/copy/tests/journals"
  cp -r "$source/samples" "$work/$side/copy/samples"
  (
    cd "$work/$side/copy/tests/journals"
    "$runner" import models/edit.zmodel.json sqlite:repository/team.db >/dev/null
    set +e
    "$@" >"$work/$side/out" 2>"$work/$side/err"
    echo $? >"$work/$side/status"
  )
}

replay runner "$runner" replay "${names[@]}"
studio_arguments=()
for name in "${names[@]}"; do studio_arguments+=(--replay "$name"); done
replay studio "$studio" "${studio_arguments[@]}"

failed=0
for part in status out err; do
  if ! diff -u "$work/runner/$part" "$work/studio/$part" >"$work/$part.diff"; then
    echo "replay-journals: the studio's $part differs from the runner's:" >&2
    head -n 60 "$work/$part.diff" >&2
    failed=1
  fi
done
if [ "$(cat "$work/runner/status")" -ne 0 ]; then
  echo "replay-journals: the runner did not pass every journal:" >&2
  cat "$work/runner/err" >&2
  failed=1
fi
# The transcripts compared are whole: every journal has its heading and its outcome.
outcomes=$(grep -c -E '^[^ ].*\.zjl: (passed|failed|not run)$' "$work/runner/out" || true)
if [ "$outcomes" -ne "${#names[@]}" ]; then
  echo "replay-journals: the runner gave $outcomes outcomes for ${#names[@]} journals" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "replay-journals: ${#names[@]} journals, the same in the runner and in the window"
exit "$failed"
