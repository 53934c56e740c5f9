#!/usr/bin/env bash
# The options the program's --help names and those its man page names are
# the same set: an option added to one and not the other fails here.
# Usage: test_man_options.sh PROGRAM MAN_PAGE
set -euo pipefail
PROGRAM="$1"
MAN="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# --help needs no display and touches no file.
"$PROGRAM" --help >"$WORK/help.txt" || { echo "FAIL: '$PROGRAM --help' ended with $?" >&2; exit 1; }
options() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }
options <"$WORK/help.txt" >"$WORK/help-options.txt"
# In roff a minus is written \-.
sed 's/\\-/-/g' "$MAN" | options >"$WORK/man-options.txt"
[ -s "$WORK/help-options.txt" ] || { echo "FAIL: --help names no option" >&2; exit 1; }
if ! diff -u --label "--help" --label "$(basename "$MAN")" "$WORK/help-options.txt" "$WORK/man-options.txt"; then
  echo "FAIL: the options above are in one of --help and the man page only" >&2
  exit 1
fi
echo "--help and the man page name the same $(wc -l <"$WORK/help-options.txt") options: $(tr '\n' ' ' <"$WORK/help-options.txt")"
