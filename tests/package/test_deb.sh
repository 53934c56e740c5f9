#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks what it
# holds: its control fields (dpkg-deb -I), its files (dpkg-deb -c), and the
# installed files themselves as Debian's tools see them.
# Usage: test_deb.sh BUILD_DIR VERSION
set -euo pipefail
BUILD="$1"
VERSION="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack -G DEB failed"; }
ARCH="$(dpkg --print-architecture)"
DEB="$WORK/out/rubrica_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || fail "no $DEB (made: $(ls "$WORK/out"))"

# Control fields.
field() { dpkg-deb -f "$DEB" "$1"; }
dpkg-deb -I "$DEB" >"$WORK/info.txt"
[ "$(field Package)" = rubrica ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$VERSION" ] || fail "Version is '$(field Version)', the project's is $VERSION"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture is '$(field Architecture)'"
DEPENDS="$(field Depends)"
# dpkg-shlibdeps names the library packages the program really links.
NAMES="$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$DEPENDS")"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-translations-l10n; do
  grep -qxF "$lib" <<<"$NAMES" || fail "Depends lacks $lib: $DEPENDS"
done
grep -q 'xdg-utils' <<<"$(field Recommends)" || fail "Recommends lacks xdg-utils: $(field Recommends)"
[ -n "$(field Description)" ] || fail "no Description"

# Files: exactly these, nothing of the tests or benchmarks.
dpkg-deb -c "$DEB" >"$WORK/contents.txt"
awk '$1 !~ /^d/ { print $6 }' "$WORK/contents.txt" | sort >"$WORK/files.txt"
{
  echo ./usr/bin/rubrica
  echo ./usr/share/applications/rubrica.desktop
  for s in 16 22 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${s}x${s}/apps/rubrica.png"; done
  echo ./usr/share/icons/hicolor/scalable/apps/rubrica.svg
  echo ./usr/share/man/man1/rubrica.1.gz
  echo ./usr/share/metainfo/org.example.rubrica.metainfo.xml
} | sort >"$WORK/expected.txt"
diff -u "$WORK/expected.txt" "$WORK/files.txt" || fail "the package's files differ from the list above"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/rubrica$' "$WORK/contents.txt" || fail "/usr/bin/rubrica is not an executable of root"

# The files as installed.
dpkg-deb -x "$DEB" "$WORK/root"
R="$WORK/root/usr/share"
desktop-file-validate "$R/applications/rubrica.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$R/metainfo/org.example.rubrica.metainfo.xml" || fail "appstreamcli validate"
grep -qx 'Exec=rubrica' "$R/applications/rubrica.desktop" || fail "the menu entry does not start rubrica"
grep -q "version=\"$VERSION\"" "$R/metainfo/org.example.rubrica.metainfo.xml" || fail "the metainfo lacks version $VERSION"
for s in 16 22 24 32 48 64 128 256; do
  png="$R/icons/hicolor/${s}x${s}/apps/rubrica.png"
  # Width and height are the two big-endian words after "IHDR".
  size="$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')"
  [ "$size" = "${s}x${s}" ] || fail "$png is $size"
done
zcat "$R/man/man1/rubrica.1.gz" >"$WORK/rubrica.1"
grep -q "RUBRICA_COM1" "$WORK/rubrica.1" || fail "the man page does not name RUBRICA_COM1"
if command -v man >/dev/null; then
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$R/man/man1/rubrica.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
fi
echo "package $(basename "$DEB"): $(wc -l <"$WORK/files.txt") files, Depends: $DEPENDS"
