#!/usr/bin/env bash
# Shared by the two set-up commands: installs the Debian packages the project needs and generates
# the locales its tests switch to, then configures and builds a preset (or a plain build without
# one).
set -euo pipefail

ZUNDREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ZUNDREL_PACKAGES=(
  cmake ninja-build g++ pkg-config dpkg-dev
  libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev libbenchmark-dev libpcre2-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  libicu-dev
  libmuparser-dev
  libsqlite3-dev libpq-dev sqlite3 postgresql
  qt6-translations-l10n libqt6svg6
  xvfb xdotool x11-apps x11-utils
  # zundrel serve: Beast and Asio (header-only), OpenSSL for TLS; its pages are tested in a real
  # browser, headless Chromium driven through WebDriver.
  libboost-dev libssl-dev chromium chromium-driver python3-selenium
  # A spreadsheet, without its windows: a studio test opens the CSV export in it and saves it back.
  libreoffice-calc-nogui
  clang libclang-rt-14-dev
  locales zsh
)

# The number-text tests switch the C library to a locale with a decimal comma, to show that number
# texts never follow it: the locale must exist wherever the suite runs.
ZUNDREL_LOCALES=(de_DE.UTF-8)

zundrel_sudo() {
  if [ "$(id -u)" -ne 0 ]; then
    sudo "$@"
  else
    "$@"
  fi
}

zundrel_install_packages() {
  local missing=()
  for package in "${ZUNDREL_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    zundrel_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive zundrel_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  zundrel_generate_locales
}

# Enables each locale of ZUNDREL_LOCALES in /etc/locale.gen and generates them, as Debian's own
# configuration of `locales` does, so that a later regeneration keeps them.
zundrel_generate_locales() {
  local missing=()
  for locale in "${ZUNDREL_LOCALES[@]}"; do
    # `locale -a` writes de_DE.UTF-8 as de_DE.utf8.
    if ! locale -a 2>/dev/null | grep -qix "${locale%%.*}.utf8"; then
      missing+=("$locale")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Generating locales: ${missing[*]}"
  for locale in "${missing[@]}"; do
    local line="$locale ${locale##*.}"
    if grep -qx "# *$line" /etc/locale.gen 2>/dev/null; then
      zundrel_sudo sed -i "s/^# *$line\$/$line/" /etc/locale.gen
    elif ! grep -qx "$line" /etc/locale.gen 2>/dev/null; then
      echo "$line" | zundrel_sudo tee -a /etc/locale.gen >/dev/null
    fi
  done
  zundrel_sudo locale-gen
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
