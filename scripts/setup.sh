#!/usr/bin/env bash
# Installs from Debian's packages whatever is missing, then configures and
# builds into ./build (or $BUILD_DIR): every target, or only those named in
# $BUILD_TARGETS. Sourced by run.sh and test.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
          libbenchmark-dev libxcb1-dev libxcb-damage0-dev xvfb xdotool xclip socat fonts-liberation x11-utils
          xdg-utils desktop-file-utils appstream lintian dpkg-dev file poppler-utils python3 python3-vobject
          openssl qtkeychain-qt6-dev radicale at-spi2-core dbus-daemon python3-pyatspi gir1.2-atspi-2.0)
PACKAGES+=(python3-reportlab)  # the peer of the PDF benchmark (bench/pdf_peer.sh)
PACKAGES+=(libfontconfig-dev)  # the font configuration read ahead at start-up (platform/FontWarmUp.cpp)
if [ "${WITH_WINDOWS:-1}" = 1 ]; then
  PACKAGES+=(wine64 g++-mingw-w64-x86-64)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_EXTRA:-} >/dev/null
if [ -n "${BUILD_TARGETS:-}" ]; then
  # shellcheck disable=SC2086 # a list of target names
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target $BUILD_TARGETS
else
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
