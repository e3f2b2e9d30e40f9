#!/usr/bin/env bash
# Shared by the two set-up commands: installs the Debian packages the project needs, then
# configures and builds a preset (or a plain build, without one).
set -euo pipefail

ZUNDREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ZUNDREL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  clang libclang-rt-14-dev
)

zundrel_install_packages() {
  local missing=()
  for package in "${ZUNDREL_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

zundrel_build() {
  local preset=$1
  cd "$ZUNDREL_ROOT"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

# A plain Release build in folder $1, configured as someone outside the project would: no preset,
# so compiler warnings are shown and not fatal (ZUNDREL_WERROR is off). Says how many it showed.
zundrel_plain_release_build() {
  local folder=$1
  cd "$ZUNDREL_ROOT"
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$folder" 2>&1 | tee "$folder/build.log"
  echo "plain Release build: $(grep -c 'warning:' "$folder/build.log" || true) compiler warnings shown"
}

# Prints how long the script has run when a stage ends.
zundrel_stage_done() {
  echo "== $1: done at ${SECONDS}s"
}
