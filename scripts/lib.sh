#!/usr/bin/env bash
# Shared by the two set-up commands: installs the Debian packages the project needs, then
# configures and builds a preset.
set -euo pipefail

ZUNDREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ZUNDREL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev libbenchmark-dev libpcre2-dev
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

# The libFuzzer options of one target beyond the common ones: its dictionary, and an input length
# that reaches what the target is there to find (model files large enough for loads that grow
# faster than their input; patterns with texts long enough to backtrack for ever).
zundrel_fuzz_options() {
  local target=$1
  if [ -f "$ZUNDREL_ROOT/fuzz/$target.dict" ]; then
    echo "-dict=$ZUNDREL_ROOT/fuzz/$target.dict"
  fi
  case "$target" in
    model_loader) echo "-max_len=1048576" ;;
    format_pattern) echo "-max_len=4096" ;;
  esac
}

zundrel_build() {
  local preset=$1
  cd "$ZUNDREL_ROOT"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}
