#!/usr/bin/env bash
# run.sh's runtime folder: without XDG_RUNTIME_DIR the program gets a private
# folder of the user's own and Qt says nothing about it, while the program's
# own errors still reach the terminal; a folder of that name made by someone
# else is never used.
# Usage: test_runtime_dir.sh PROGRAM SOURCE_DIR
set -euo pipefail
PROGRAM="$1"
SRC="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The folder as run.sh sets it, with TMPDIR pointing into this test's own.
runtime() { env -u XDG_RUNTIME_DIR TMPDIR="$WORK/tmp" bash -c "set -euo pipefail; source '$SRC/scripts/runtime-dir.sh'; echo \"\$XDG_RUNTIME_DIR\""; }
mkdir "$WORK/tmp"
DIR="$(runtime)"
[ "$DIR" = "$WORK/tmp/rubrica-runtime-$(id -u)" ] || fail "runtime folder is '$DIR'"
[ "$(stat -c '%a %u' "$DIR")" = "700 $(id -u)" ] || fail "$DIR is $(stat -c '%a %u' "$DIR")"
[ "$(runtime)" = "$DIR" ] || fail "a second run uses another folder"
chmod 755 "$DIR"
runtime >/dev/null
[ "$(stat -c '%a' "$DIR")" = 700 ] || fail "an open folder of ours is not made private again"

# The program copied alone into an empty folder works there: --pdf starts Qt
# and fails on the empty archive.
mkdir "$WORK/prog"
cp "$PROGRAM" "$WORK/prog/rubrica"
# Beside it, the modules it loads for its options, the printing and the sync.
cp "$(dirname "$PROGRAM")"/../lib/*/rubrica/rubrica_* "$WORK/prog/"
set +e
env XDG_RUNTIME_DIR="$DIR" "$WORK/prog/rubrica" --pdf "$WORK/x.pdf" 2>"$WORK/err.txt" >/dev/null
status=$?
set -e
[ "$status" = 1 ] || fail "--pdf on an empty archive ended with $status: $(cat "$WORK/err.txt")"
grep -q "XDG_RUNTIME_DIR" "$WORK/err.txt" && fail "Qt still warns: $(cat "$WORK/err.txt")"
grep -q "è vuoto" "$WORK/err.txt" || fail "the program's own error is missing: $(cat "$WORK/err.txt")"
# The same program without the folder shows why it is there.
env -u XDG_RUNTIME_DIR "$WORK/prog/rubrica" --pdf "$WORK/x.pdf" 2>"$WORK/bare.txt" >/dev/null || true
grep -q "XDG_RUNTIME_DIR" "$WORK/bare.txt" || echo "note: this Qt does not warn without XDG_RUNTIME_DIR"

# Someone else's folder of that name (a link or another owner) is not used.
rm -rf "$DIR"
ln -s "$WORK" "$DIR"
OTHER="$(runtime)"
[ "$OTHER" != "$DIR" ] && [ -d "$OTHER" ] && [ ! -L "$OTHER" ] || fail "a link of that name was used: $OTHER"
[ "$(stat -c '%a %u' "$OTHER")" = "700 $(id -u)" ] || fail "$OTHER is $(stat -c '%a %u' "$OTHER")"
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  rm "$DIR"
  mkdir -m 700 "$DIR"
  chown nobody "$DIR"
  OTHER="$(runtime)"
  [ "$OTHER" != "$DIR" ] || fail "a folder of another user was used"
fi
echo "runtime folder: private, the user's own; no warning from Qt; errors still shown"
