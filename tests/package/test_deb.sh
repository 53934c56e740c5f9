#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks what it
# holds: its control fields (dpkg-deb -I), its files (dpkg-deb -c), the
# installed files themselves as Debian's tools see them, and the package as
# Debian's own checker (lintian) sees it: any error or warning fails.
# Usage: test_deb.sh BUILD_DIR VERSION
set -euo pipefail
BUILD="$1"
VERSION="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
APP_ID="$(cached RUBRICA_APP_ID)"
[ -n "$APP_ID" ] || fail "no RUBRICA_APP_ID in $BUILD/CMakeCache.txt"

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack -G DEB failed"; }
ARCH="$(dpkg --print-architecture)"
# The private folder of the modules the program loads on first use.
MULTIARCH="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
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
# The network, the keychain and Print Support come from the module the program loads on first use.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6network6 libqt6printsupport6 qt6-translations-l10n; do
  grep -qxF "$lib" <<<"$NAMES" || fail "Depends lacks $lib: $DEPENDS"
done
grep -q 'xdg-utils' <<<"$(field Recommends)" || fail "Recommends lacks xdg-utils: $(field Recommends)"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Maintainer)" = "$(cached RUBRICA_MAINTAINER)" ] || fail "Maintainer is '$(field Maintainer)'"

# Files: exactly these, nothing of the tests or benchmarks.
dpkg-deb -c "$DEB" >"$WORK/contents.txt"
awk '$1 !~ /^d/ { print $6 }' "$WORK/contents.txt" | sort >"$WORK/files.txt"
{
  echo ./usr/bin/rubrica
  echo "./usr/lib/$MULTIARCH/rubrica/rubrica_extra.so"
  echo "./usr/lib/$MULTIARCH/rubrica/rubrica_options.so"
  echo "./usr/share/applications/$APP_ID.desktop"
  echo ./usr/share/doc/rubrica/changelog.gz
  echo ./usr/share/doc/rubrica/copyright
  for s in 16 22 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${s}x${s}/apps/rubrica.png"; done
  echo ./usr/share/icons/hicolor/scalable/apps/rubrica.svg
  echo ./usr/share/man/man1/rubrica.1.gz
  echo "./usr/share/metainfo/$APP_ID.metainfo.xml"
  echo ./usr/share/rubrica/screenshots/finestra-principale.png
  echo ./usr/share/rubrica/screenshots/sincronizzazione.png
} | sort >"$WORK/expected.txt"
diff -u "$WORK/expected.txt" "$WORK/files.txt" || fail "the package's files differ from the list above"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/rubrica$' "$WORK/contents.txt" || fail "/usr/bin/rubrica is not an executable of root"

# The files as installed.
dpkg-deb -x "$DEB" "$WORK/root"
R="$WORK/root/usr/share"
# The installed program finds its modules (its options are read by it).
"$WORK/root/usr/bin/rubrica" --help >/dev/null || fail "the installed program does not find its modules in /usr/lib/$MULTIARCH/rubrica"
META="$R/metainfo/$APP_ID.metainfo.xml"
desktop-file-validate "$R/applications/$APP_ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$META" || fail "appstreamcli validate"
grep -qx 'Exec=rubrica' "$R/applications/$APP_ID.desktop" || fail "the menu entry does not start rubrica"
grep -qF "<id>$APP_ID</id>" "$META" || fail "the metainfo's id is not $APP_ID"
grep -qF "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$META" || fail "the metainfo does not launch $APP_ID.desktop"

# One release in the metainfo for each version of the changelog, newest first.
zcat "$R/doc/rubrica/changelog.gz" >"$WORK/changelog"
sed -n 's/^rubrica (\([^)]*\)).*/\1/p' "$WORK/changelog" >"$WORK/changelog-versions.txt"
grep -o '<release version="[^"]*"' "$META" | sed 's/.*="//; s/"$//' >"$WORK/release-versions.txt"
[ "$(head -n 1 "$WORK/changelog-versions.txt")" = "$VERSION" ] || fail "the changelog's newest version is not $VERSION"
diff -u "$WORK/changelog-versions.txt" "$WORK/release-versions.txt" || fail "the metainfo's releases are not the changelog's versions"
head -n 1 "$R/doc/rubrica/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"

# The screenshots the metainfo names are the pictures the package installs.
grep -o '<image type="source">[^<]*</image>' "$META" | sed 's#</image>##; s#.*/##' | sort >"$WORK/shots-named.txt"
(cd "$R/rubrica/screenshots" && ls) | sort >"$WORK/shots-installed.txt"
[ "$(wc -l <"$WORK/shots-named.txt")" -ge 2 ] || fail "the metainfo names fewer than two screenshots"
diff -u "$WORK/shots-named.txt" "$WORK/shots-installed.txt" || fail "the metainfo's screenshots are not the installed ones"
for png in "$R"/rubrica/screenshots/*.png; do
  file -b "$png" | grep -q '^PNG image data' || fail "$png is not a PNG picture"
done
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
# Debian's checker: no error and no warning. Every override would be listed
# here with its reason; there are none. An optimised build must also show
# none of the hardening and stripping notes.
lintian --display-info --pedantic --fail-on error,warning "$DEB" >"$WORK/lintian.txt" 2>&1 ||
  { cat "$WORK/lintian.txt"; fail "lintian"; }
if [ "$(cached CMAKE_BUILD_TYPE)" != Debug ] && [ "$(cached RUBRICA_SANITIZE)" != ON ] &&
   grep -E '(hardening-no-|unneeded-section|unstripped-binary)' "$WORK/lintian.txt"; then
  fail "lintian: the program is not hardened and stripped as Debian's packages are"
fi
grep -q '^[EW]:' "$WORK/lintian.txt" && { cat "$WORK/lintian.txt"; fail "lintian reports errors or warnings"; }
echo "lintian: $(grep -c '^[IPX]:' "$WORK/lintian.txt" || true) notes (information, pedantic)"
sed -n '/^[IPX]:/p' "$WORK/lintian.txt"

echo "package $(basename "$DEB"): $(wc -l <"$WORK/files.txt") files, Depends: $DEPENDS"
