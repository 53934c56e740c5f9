#!/usr/bin/env bash
# The fresh-machine check of the Debian package: in a clean Debian 12 root
# (debootstrap, minimal variant) `apt-get install ./rubrica_*.deb` must pull
# everything the program needs, and the program started by its menu entry's
# Exec line, as an ordinary user, must show its window on an Xvfb display
# and make its files in that user's ~/.local/share/rubrica/.
#
# Needs root (chroot, mounts) and Debian's archive. Takes a few minutes:
# the clean root is made once and kept in $CHECK_CACHE (a copy is used each
# time, so every run starts clean); FRESH=1 makes it again.
# Usage: scripts/check-package.sh [PACKAGE.deb]   (default: builds it)
set -euo pipefail
ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"
CACHE="${CHECK_CACHE:-/var/tmp/rubrica-check-root}"
MIRROR="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
say() { echo "check-package: $*"; }
fail() { say "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "run as root (it makes a chroot): sudo $0"
need=()
for p in debootstrap xvfb xdotool x11-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

DEB="${1:-}"
if [ -z "$DEB" ]; then
  # cpack builds every target first (its preinstall step), so build them all.
  WITH_WINDOWS=0 source "$ROOT_DIR/scripts/setup.sh"
  (cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
  DEB="$(ls -t "$BUILD_DIR"/rubrica_*.deb | head -n 1)"
fi
[ -f "$DEB" ] || fail "no package $DEB"
say "package $(basename "$DEB")"

if [ "${FRESH:-0}" = 1 ] || [ ! -x "$CACHE/bin/sh" ]; then
  say "making a clean Debian 12 root in $CACHE"
  rm -rf "$CACHE"
  debootstrap --variant=minbase bookworm "$CACHE" "$MIRROR" >/tmp/rubrica-debootstrap.log 2>&1 ||
    { tail -20 /tmp/rubrica-debootstrap.log; fail "debootstrap"; }
fi

WORK="$(mktemp -d /var/tmp/rubrica-check.XXXXXX)"
R="$WORK/root"
XVFB=""
PROGRAM=""
cleanup() {
  set +e
  [ -n "$PROGRAM" ] && kill "$PROGRAM" 2>/dev/null
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  wait 2>/dev/null
  for m in tmp/.X11-unix dev/pts dev proc; do mountpoint -q "$R/$m" && umount -l "$R/$m"; done
  if [ "${KEEP:-0}" = 1 ]; then say "root kept: $R"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

say "copying the clean root"
cp -a "$CACHE" "$R"
mount -t proc proc "$R/proc"
mount --bind /dev "$R/dev"
mount --bind /dev/pts "$R/dev/pts"
cp /etc/resolv.conf "$R/etc/resolv.conf"
cp "$DEB" "$R/root/"
in_root() { chroot "$R" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

say "apt-get install ./$(basename "$DEB")"
start=$(date +%s)
in_root apt-get update -q >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; fail "apt-get update"; }
in_root sh -c "cd /root && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$DEB")" \
  >>"$WORK/apt.log" 2>&1 || { tail -30 "$WORK/apt.log"; fail "apt-get install"; }
say "installed in $(( $(date +%s) - start )) s: $(grep -c '^Setting up' "$WORK/apt.log") packages set up"
in_root dpkg -s rubrica xdg-utils qt6-translations-l10n >/dev/null || fail "rubrica or what it asks for is not installed"

# The display runs here; the root reaches it through the socket folder.
for n in $(seq 120 160); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  export DISPLAY=":$n"
  break
done
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "no X display"
mkdir -p "$R/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$R/tmp/.X11-unix"

# The menu entry is named after the software-centre id (RUBRICA_APP_ID).
ENTRY="$(dpkg-deb -c "$DEB" | awk '{ print $6 }' | grep '^\./usr/share/applications/.*\.desktop$' | head -n 1)"
[ -n "$ENTRY" ] || fail "the package has no menu entry"
EXEC="$(sed -n 's/^Exec=//p' "$R/${ENTRY#./}" | head -n 1 | sed 's/ *%[fFuUick]//g')"
[ -n "$EXEC" ] || fail "the menu entry has no Exec line"
in_root useradd -m -s /bin/sh prova
say "starting '$EXEC' as an ordinary user, from the menu entry"
chroot --userspec=prova:prova "$R" env -i HOME=/home/prova PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
  DISPLAY="$DISPLAY" sh -c "exec $EXEC" >"$WORK/program.log" 2>&1 &
PROGRAM=$!

WIN=""
for _ in $(seq 200); do
  WIN="$(xdotool search --onlyvisible --name '^Rubrica Clienti e Fornitori$' 2>/dev/null | head -n 1 || true)"
  [ -n "$WIN" ] && break
  kill -0 "$PROGRAM" 2>/dev/null || { cat "$WORK/program.log"; fail "the program ended without a window"; }
  sleep 0.1
done
[ -n "$WIN" ] || { cat "$WORK/program.log"; fail "no window 'Rubrica Clienti e Fornitori'"; }
say "window shown: $(xdotool getwindowgeometry "$WIN" | tr '\n' ' ')"
if command -v import >/dev/null && [ -n "${SCREENSHOT:-}" ]; then import -window root "$SCREENSHOT"; fi

DATA="$R/home/prova/.local/share/rubrica"
for _ in $(seq 50); do [ -f "$DATA/Intest.Dat" ] && break; sleep 0.1; done
[ -f "$DATA/Intest.Dat" ] || fail "no settings file in ~/.local/share/rubrica/ (there: $(ls -A "$DATA" 2>&1))"
[ "$(stat -c %U "$DATA/Intest.Dat")" = "$(stat -c %U "$R/home/prova")" ] || fail "the settings file is not the user's"
[ -z "$(ls -A "$R/usr/bin" | grep -i -e '\.dat$')" ] || fail "files were written beside the program"
say "files in ~/.local/share/rubrica/: $(ls "$DATA" | tr '\n' ' ')"
say "passed"
