#!/usr/bin/env bash
# Sourced by run.sh (and by its test).
# Without XDG_RUNTIME_DIR (a console login, a container) every Qt program,
# the build's icon and screenshot drawers included, warns that it is not set
# and falls back to a folder in /tmp. Give them a private runtime folder of
# the user's own, as Qt wants it: owned by the user, mode 0700. Nothing is
# filtered, so real errors still show.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -O "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/rubrica-runtime-$(id -u)"
  [ -e "$XDG_RUNTIME_DIR" ] || mkdir -m 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
  # A folder of that name that someone else made is not used.
  if [ -L "$XDG_RUNTIME_DIR" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -O "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/rubrica-runtime-$(id -u).XXXXXX")"
  fi
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi
