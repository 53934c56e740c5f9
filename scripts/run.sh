#!/usr/bin/env bash
# Sets up, builds the program alone (no tests, no benchmarks), installs it
# into ~/.local (or $PREFIX) and starts the installed program. Installed in a
# bin folder, the program keeps its archives and settings in the user's data
# folder, so a clean rebuild (rm -rf build) loses nothing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PREFIX="${PREFIX:-$HOME/.local}"

# A private runtime folder for Qt when XDG_RUNTIME_DIR is not set.
source "$ROOT/scripts/runtime-dir.sh"
BUILD_TARGETS="rubrica program_data" WITH_WINDOWS=0 source "$ROOT/scripts/setup.sh"
# The program and its desktop files; the software centre's screenshots
# (a component of their own) would land among the user's files.
cmake --install "$BUILD_DIR" --prefix "$PREFIX" --strip --component Unspecified >/dev/null
echo "Installed: $PREFIX/bin/rubrica (menu entry, icons and man page under $PREFIX/share)"
case ":$PATH:" in
  *":$PREFIX/bin:"*) ;;
  *) echo "Note: $PREFIX/bin is not on PATH, which the menu entry needs (Debian's ~/.profile adds ~/.local/bin at the next login)" ;;
esac

# The data folder by the program's own rule: an absolute XDG_DATA_HOME, or
# ~/.local/share.
if [[ "${XDG_DATA_HOME:-}" == /* ]]; then DATA="$XDG_DATA_HOME/rubrica"; else DATA="$HOME/.local/share/rubrica"; fi
mkdir -p "$DATA"

# Archives and settings that an earlier run.sh left in the build folder
# (the program used to run from there) move to the data folder; a file of
# the same name already there is never overwritten.
for folder in "$BUILD_DIR" "$BUILD_DIR/app"; do
  for name in Rubrica.dat Rubrica2.dat Rubrica3.dat Intest.Dat Opzioni.ini; do
    old="$folder/$name"
    [ -f "$old" ] || continue
    if [ -e "$DATA/$name" ]; then
      echo "Left in place: $old (the data folder already has its own $name: compare the two and move it by hand)"
    else
      mv -n "$old" "$DATA/$name"
      echo "Moved: $old -> $DATA/$name"
    fi
  done
done

echo "The program's files (archives Rubrica.dat, Rubrica2.dat, Rubrica3.dat, settings Intest.Dat, options Opzioni.ini) are in $DATA/"
exec "$PREFIX/bin/rubrica" "$@"
