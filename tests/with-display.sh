#!/usr/bin/env bash
# Runs one test program on a private Xvfb display with the X11 platform
# plugin, for what the offscreen plugin does not provide (the desktop's
# opener of mail and web addresses); stops the display afterwards.
set -euo pipefail
for n in $(seq 150 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill "$XVFB" 2>/dev/null || true; wait "$XVFB" 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if xdpyinfo >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb "$@"
    exit $?
  fi
  kill "$XVFB" 2>/dev/null || true
  wait "$XVFB" 2>/dev/null || true
  trap - EXIT
done
echo "no X display could be started" >&2
exit 1
