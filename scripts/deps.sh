#!/usr/bin/env bash
# Installs the distribution packages the project needs, only when missing.
# Safe to run again: a second run checks and returns at once.
set -euo pipefail

BUILD_PKGS=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-declarative-dev
  qt6-multimedia-dev qt6-pdf-dev qt6-svg-dev qt6-5compat-dev libgumbo-dev
  libicu-dev libsqlite3-dev)
# What the program needs at run time (also the installed package's
# dependencies; libqt6svg6 carries the SVG picture plugin).
RUN_PKGS=(qml6-module-qtquick qml6-module-qtquick-window
  qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs qml6-module-qt5compat-graphicaleffects
  qml6-module-qtquick-pdf qml6-module-qt-labs-animation
  qml6-module-qtmultimedia qml6-module-qtquick-shapes qml6-module-qtqml-models
  qml6-module-qt-labs-settings
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  qt6-image-formats-plugins libqt6svg6 fonts-dejavu-core)
TEST_PKGS=(qml6-module-qttest xvfb xauth ffmpeg espeak-ng curl)

want=("${BUILD_PKGS[@]}" "${RUN_PKGS[@]}")
# The fuzz targets (scripts/fuzz.sh): clang with its libFuzzer runtime.
FUZZ_PKGS=(clang libclang-rt-dev)
if [ "${1:-}" = "--tests" ]; then want+=("${TEST_PKGS[@]}"); fi
if [ "${1:-}" = "--fuzz" ]; then want+=("${TEST_PKGS[@]}" "${FUZZ_PKGS[@]}"); fi
# The soak run (scripts/soak.sh): a real X server driven by keys and
# clicks, a keyboard layout for Persian typing, its screen reader (built
# against Xlib), and a network namespace of its own.
SOAK_PKGS=(xvfb xauth xdotool x11-xkb-utils x11-apps libx11-dev iproute2 util-linux python3)
if [ "${1:-}" = "--soak" ]; then want+=("${SOAK_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Packages that may not exist under this name on every release are tried one
# by one so that a single absent name does not stop the rest.
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    for p in "${missing[@]}"; do
      $SUDO apt-get install -y -qq --no-install-recommends "$p" || echo "warning: could not install $p"
    done
  fi
fi
