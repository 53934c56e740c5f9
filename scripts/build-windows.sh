#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian 12 and packs it: an NSIS
# installer and a portable zip in build-windows/.
#
#   scripts/build-windows.sh            Qt (from the cache, or built once), the program, the packages
#   scripts/build-windows.sh --qt-only  only makes sure the Qt for Windows is in the cache
#   scripts/build-windows.sh --check    also runs the Windows checks under Wine (scripts/check-windows.sh)
#
# Qt for Windows is built from Debian's own qt6-base source package with the
# mingw-w64 cross compilers (the -posix ones: GCC 12's -win32 thread model has
# no std::thread/std::mutex) and Debian's host Qt in /usr as its host tools, so
# nothing outside Debian's archive is fetched. It is installed into a cache
# folder outside the build tree, keyed on the source version, the configure
# line and the compiler, and reused by every later run and clone on this machine.
#
# Environment: RUBRICA_WIN_CACHE (default /var/cache/rubrica-windows),
# RUBRICA_HOST_BUILD (a Linux build folder of this tree to take the host tools from),
# QT_JOBS (default: the number of processors, at most 8), JOBS (the program: at most 6).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build-windows"
CACHE="${RUBRICA_WIN_CACHE:-/var/cache/rubrica-windows}"
QT_JOBS="${QT_JOBS:-$(n=$(nproc); [ "$n" -gt 8 ] && n=8; echo "$n")}"
JOBS="${JOBS:-$(n=$(nproc); [ "$n" -gt 6 ] && n=6; echo "$n")}"
TRIPLE=x86_64-w64-mingw32
MODE=all
case "${1:-}" in
  --qt-only) MODE=qt ;;
  --check) MODE=check ;;
  "") ;;
  *) echo "usage: $0 [--qt-only|--check]" >&2; exit 2 ;;
esac

say() { echo "build-windows: $*"; }
die() { echo "build-windows: $*" >&2; exit 1; }

SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo

PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  dpkg-dev cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-svg-dev qtkeychain-qt6-dev libgl-dev
  qt6-translations-l10n nsis zip unzip perl python3 wine64 fonts-wine xvfb xdotool xclip x11-utils imagemagick poppler-utils)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
}

# A deb-src entry for the same archive and suites the machine already uses.
ensure_deb_src() {
  # (Only the files apt reads: *.list and *.sources.)
  if grep -rqs -E '^(deb-src|Types:.*deb-src)' --include='*.list' --include='*.sources' \
      /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ]; then
    say "adding deb-src entries beside $f"
    sed -n '/^Types:/s/.*/Types: deb-src/p;/^Types:/!p' "$f" |
      $SUDO tee /etc/apt/sources.list.d/rubrica-deb-src.sources >/dev/null
  elif grep -qs '^deb ' /etc/apt/sources.list; then
    say "adding deb-src lines for those of /etc/apt/sources.list"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/rubrica-deb-src.list >/dev/null
  else
    die "no Debian archive entry to copy a deb-src entry from; add one for qt6-base"
  fi
  $SUDO apt-get update -qq
}

QT_VERSION=""
qt_source_version() {
  QT_VERSION="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
}

# Everything the Qt build depends on goes into its cache key.
qt_configure_options() {
  echo -release -opensource -confirm-license -nomake tests -nomake examples \
    -qt-host-path /usr -xplatform win32-g++ \
    -schannel -no-openssl -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz \
    -no-icu -no-opengl -no-dbus -no-feature-sql -no-feature-tabletevent -feature-direct2d
}

qt_toolchain() {
  cat <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $TRIPLE-gcc-posix)
set(CMAKE_CXX_COMPILER $TRIPLE-g++-posix)
set(CMAKE_RC_COMPILER $TRIPLE-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$TRIPLE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

QT_PREFIX=""
qt_key() {
  qt_source_version
  local compiler
  compiler="$($TRIPLE-g++-posix --version | head -1)"
  local key
  key="$( { echo "$QT_VERSION"; qt_configure_options; qt_toolchain; echo "$compiler"; } | sha256sum | cut -c1-12)"
  QT_PREFIX="$CACHE/qt-${QT_VERSION//[^A-Za-z0-9.+-]/_}-$key"
}

build_qt() {
  qt_key
  if [ -f "$QT_PREFIX/.complete" ]; then
    say "Qt for Windows from the cache: $QT_PREFIX"
    return
  fi
  ensure_deb_src
  local work="$CACHE/work-$$"
  $SUDO mkdir -p "$CACHE"
  [ -w "$CACHE" ] || $SUDO chown "$(id -u):$(id -g)" "$CACHE"
  rm -rf "$work"; mkdir -p "$work"
  say "getting the qt6-base $QT_VERSION source (Debian's patches are applied as it unpacks)"
  (cd "$work" && apt-get source -qq "qt6-base=$QT_VERSION" >apt-source.log 2>&1) ||
    { cat "$work/apt-source.log"; die "apt-get source qt6-base failed"; }
  local src
  src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -1)"
  [ -n "$src" ] || die "no unpacked source in $work"
  [ -f "$src/.pc/applied-patches" ] || die "Debian's patches were not applied to $src"
  say "$(wc -l <"$src/.pc/applied-patches") of Debian's patches applied"
  qt_toolchain >"$work/toolchain.cmake"
  mkdir -p "$work/build"
  local start; start=$(date +%s)
  say "configuring Qt into $QT_PREFIX"
  # shellcheck disable=SC2046
  (cd "$work/build" && "$src/configure" -prefix "$QT_PREFIX" $(qt_configure_options) -- \
      -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1) ||
    { tail -60 "$work/configure.log"; die "Qt configure failed (log: $work/configure.log)"; }
  say "configured in $(( $(date +%s) - start )) s; building with $QT_JOBS jobs"
  (cd "$work/build" && cmake --build . --parallel "$QT_JOBS" >"$work/build.log" 2>&1) ||
    { tail -60 "$work/build.log"; die "Qt build failed (log: $work/build.log)"; }
  (cd "$work/build" && cmake --install . >"$work/install.log" 2>&1) ||
    { tail -30 "$work/install.log"; die "Qt install failed"; }
  echo "$QT_VERSION $(qt_configure_options)" >"$QT_PREFIX/.complete"
  say "Qt built and installed in $(( $(date +%s) - start )) s"
  rm -rf "$work"
}

VERSION="$(sed -n 's/^project(rubrica VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ -n "$VERSION" ] || die "no version in CMakeLists.txt"

# The pictures are drawn from their SVG on this machine, with the host's Qt.
# (RUBRICA_HOST_BUILD: an existing Linux build folder to use instead.)
HOST="${RUBRICA_HOST_BUILD:-$OUT/host}"
build_host_tools() {
  say "building the picture rasteriser for this machine in $HOST"
  if [ ! -f "$HOST/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$HOST" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUBRICA_BENCH=OFF >"$OUT/host.log" 2>&1 ||
      { cat "$OUT/host.log"; die "host configure failed"; }
  fi
  cmake --build "$HOST" -j"$JOBS" --target rasterise_icons >>"$OUT/host.log" 2>&1 ||
    { tail -40 "$OUT/host.log"; die "host build failed"; }
}

build_program() {
  say "building the program for Windows"
  cmake -S "$ROOT" -B "$OUT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUBRICA_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DRUBRICA_WIN_QT="$QT_PREFIX" \
    -DRUBRICA_HOST_RASTERISE="$HOST/forms/rasterise_icons" >"$OUT/build.log" 2>&1 ||
    { cat "$OUT/build.log"; die "configure for Windows failed"; }
  # With the program, the test of the Credential Manager that --check runs.
  cmake --build "$OUT/build" -j"$JOBS" --target rubrica test_secretstore >>"$OUT/build.log" 2>&1 ||
    { tail -60 "$OUT/build.log"; die "build for Windows failed"; }
}

# Where the DLLs a program may import are found; any other name must be one
# of Windows' own.
DLL_DIRS=()
dll_dirs() {
  DLL_DIRS=("$QT_PREFIX/bin"
    "$(dirname "$($TRIPLE-g++-posix -print-file-name=libstdc++-6.dll)")"
    "/usr/$TRIPLE/lib")
}

imports_of() {
  $TRIPLE-objdump -p "$1" | sed -n 's/^\s*DLL Name: \(.*\)$/\1/p'
}

find_dll() {
  local want="${1,,}" d f base
  for d in "${DLL_DIRS[@]}"; do
    for f in "$d"/*.[dD][lL][lL]; do
      base="${f##*/}"
      if [ "${base,,}" = "$want" ] && [ -f "$f" ]; then echo "$f"; return 0; fi
    done
  done
  return 1
}

# Copies into $1 every DLL the files after it import, following each DLL's
# own imports, as a deploy tool does.
copy_imports() {
  local dest="$1"; shift
  local queue=("$@") seen=" " file name dll
  while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"; queue=("${queue[@]:1}")
    for name in $(imports_of "$file"); do
      case "$seen" in *" ${name,,} "*) continue ;; esac
      seen="$seen${name,,} "
      if dll="$(find_dll "$name")"; then
        cp "$dll" "$dest/"
        queue+=("$dll")
      else
        SYSTEM_DLLS="${SYSTEM_DLLS:-} $name"
      fi
    done
  done
}

# The folder that goes into the installer's bin and into the zip: the
# program, the DLLs it imports, the plug-ins Qt loads and Qt's Italian texts.
stage() {
  local st="$OUT/stage/Rubrica"
  rm -rf "$OUT/stage"; mkdir -p "$st/plugins/platforms" "$st/plugins/tls" "$st/plugins/styles" "$st/translations"
  cp "$OUT/build/app/rubrica.exe" "$st/"
  # Beside it, the modules it loads on first use (the printing, the sync, the options).
  cp "$OUT/build/lib/rubrica/"rubrica_*.dll "$st/"
  cp "$QT_PREFIX/plugins/platforms/qwindows.dll" "$st/plugins/platforms/"
  # HTTPS to the address-book server goes through Windows' own TLS.
  cp "$QT_PREFIX/plugins/tls/qschannelbackend.dll" "$st/plugins/tls/"
  [ -f "$QT_PREFIX/plugins/styles/qwindowsvistastyle.dll" ] && cp "$QT_PREFIX/plugins/styles/qwindowsvistastyle.dll" "$st/plugins/styles/"
  dll_dirs
  SYSTEM_DLLS=""
  copy_imports "$st" "$st/rubrica.exe" "$st"/rubrica_*.dll "$st"/plugins/*/*.dll
  say "Windows' own DLLs it uses:$(echo "$SYSTEM_DLLS" | tr ' ' '\n' | sort -u | tr '\n' ' ')"
  cp /usr/share/qt6/translations/qtbase_it.qm "$st/translations/"
  printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$st/qt.conf"
  find "$st" -name '*.exe' -o -name '*.dll' | xargs $TRIPLE-strip --strip-unneeded
  say "staged $(find "$st" -type f | wc -l) files, $(du -sh "$st" | cut -f1)"
}

package() {
  local setup="$OUT/rubrica-$VERSION-setup.exe" zipfile="$OUT/rubrica-$VERSION-win64.zip"
  rm -f "$setup" "$zipfile"
  makensis -V2 -DVERSION="$VERSION" -DSTAGE="$OUT/stage/Rubrica" -DOUTFILE="$setup" \
    "$ROOT/packaging/windows/rubrica.nsi" >"$OUT/nsis.log" 2>&1 || { cat "$OUT/nsis.log"; die "makensis failed"; }
  # The portable copy: in a folder not named bin it keeps its files beside the program.
  (cd "$OUT/stage" && zip -qr -9 "$zipfile" Rubrica)
  say "made $setup ($(du -h "$setup" | cut -f1)) and $zipfile ($(du -h "$zipfile" | cut -f1))"
}

install_packages
build_qt
[ "$MODE" = qt ] && exit 0
mkdir -p "$OUT"
build_host_tools
build_program
stage
package
if [ "$MODE" = check ]; then
  LINUX_RUBRICA="$HOST/app/rubrica" RUBRICA_HOST_BUILD="$HOST" "$ROOT/scripts/check-windows.sh"
fi
