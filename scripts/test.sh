#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build under ctest, then the
# Windows build of the model and the back-ends under Wine, then the whole
# program built for Windows and checked under Wine (scripts/build-windows.sh).
# RUBRICA_CHECK_PACKAGE=1 adds the fresh-machine check of the Debian package
# (scripts/check-package.sh: needs root and Debian's archive, about a minute).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
if [ -x "$ROOT/scripts/test-windows.sh" ]; then
  "$ROOT/scripts/test-windows.sh"
fi
# The whole program for Windows, its installer and its checks under Wine; Qt
# for Windows comes from its cache (built into it the first time).
# RUBRICA_WINDOWS_PROGRAM=0 leaves this out.
if [ "${WITH_WINDOWS:-1}" = 1 ] && [ "${RUBRICA_WINDOWS_PROGRAM:-1}" = 1 ]; then
  RUBRICA_HOST_BUILD="$BUILD_DIR" "$ROOT/scripts/build-windows.sh" --check
fi
if [ "${RUBRICA_CHECK_PACKAGE:-0}" = 1 ]; then
  "$ROOT/scripts/check-package.sh"
fi
