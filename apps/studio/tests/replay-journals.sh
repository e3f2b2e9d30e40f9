#!/usr/bin/env bash
# Every journal of tests/journals, those on a repository (repository/) among them, replayed by
# `zundrel replay` and by `zundrel-studio --replay` in the window (offscreen): both must give the
# same status, the same transcript and the same errors, line by line. So must the runner's own
# failing journals (tests/unit/runner/data: expectations that fail, lines that cannot run), since a
# failure must read the same in both. Each front end replays each set in one process, in a copy of
# its own of the journals and the samples some of them open, so that the saves and commits of one
# never meet the other's. The repository journals share repository/team.db, made fresh in each copy
# from models/edit.zmodel.json.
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

# replay SIDE SET COMMAND...: the journals of the folder SET (of the source tree) replayed in a
# fresh copy of it named SIDE; status, transcript and errors beside it.
replay() {
  local side=$1 set=$2
  shift 2
  mkdir -p "$work/$side/copy/$(dirname "$set")"
  cp -r "$source/$set" "$work/$side/copy/$set"
  cp -r "$source/samples" "$work/$side/copy/samples"
  (
    cd "$work/$side/copy/$set"
    if [ -d repository ]; then "$runner" import models/edit.zmodel.json sqlite:repository/team.db >/dev/null; fi
    set +e
    "$@" >"$work/$side/out" 2>"$work/$side/err"
    echo $? >"$work/$side/status"
  )
}

failed=0
# compare SET PASSING JOURNAL...: both front ends on the journals of SET; PASSING says whether the
# runner must pass every one (else at least one must fail).
compare() {
  local set=$1 passing=$2 name part outcomes
  shift 2
  local names=("$@") studio_arguments=() side=${set//\//-}
  replay "runner-$side" "$set" "$runner" replay "${names[@]}"
  for name in "${names[@]}"; do studio_arguments+=(--replay "$name"); done
  replay "studio-$side" "$set" "$studio" "${studio_arguments[@]}"
  local runner_side=$work/runner-$side studio_side=$work/studio-$side
  for part in status out err; do
    if ! diff -u "$runner_side/$part" "$studio_side/$part" >"$work/$part.diff"; then
      echo "replay-journals: on $set, the studio's $part differs from the runner's:" >&2
      head -n 60 "$work/$part.diff" >&2
      failed=1
    fi
  done
  if [ "$passing" = yes ] && [ "$(cat "$runner_side/status")" -ne 0 ]; then
    echo "replay-journals: the runner did not pass every journal of $set:" >&2
    cat "$runner_side/err" >&2
    failed=1
  fi
  if [ "$passing" = no ] && [ "$(cat "$runner_side/status")" -eq 0 ]; then
    echo "replay-journals: the runner passed every journal of $set, which holds failing ones" >&2
    failed=1
  fi
  # The transcripts compared are whole: every journal has its heading and its outcome.
  outcomes=$(grep -c -E '^[^ ].*\.zjl: (passed|failed|not run)$' "$runner_side/out" || true)
  if [ "$outcomes" -ne "${#names[@]}" ]; then
    echo "replay-journals: the runner gave $outcomes outcomes for ${#names[@]} journals of $set" >&2
    failed=1
  fi
}

cd "$journals"
mapfile -t names < <(ls -1 ./*.zjl repository/*.zjl | sed 's|^\./||')
if [ "${#names[@]}" -lt 2 ] || ! printf '%s\n' "${names[@]}" | grep -q '^repository/'; then
  echo "replay-journals: no journals, or none on a repository, in $journals" >&2
  exit 1
fi
cd "$source/tests/unit/runner/data"
mapfile -t failing < <(ls -1 ./*.zjl | sed 's|^\./||')
if [ "${#failing[@]}" -lt 2 ]; then
  echo "replay-journals: no failing journals in $source/tests/unit/runner/data" >&2
  exit 1
fi

compare tests/journals yes "${names[@]}"
compare tests/unit/runner/data no "${failing[@]}"
[ "$failed" -eq 0 ] &&
  echo "replay-journals: ${#names[@]} journals and ${#failing[@]} failing ones, the same in the runner and in the window"
exit "$failed"
