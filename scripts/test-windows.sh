#!/usr/bin/env bash
# Builds the model and the Windows back-ends with the mingw-w64 cross
# compiler and runs their tests under Wine, in a throwaway Wine prefix that
# holds the registry values, COM ports and address handlers the tests use.
# Called by scripts/test.sh after the Linux tests; runs on its own as well.
# Skips (exit 0) only when Wine or the cross compiler is not installed.
# Arguments go to ctest (-R win_serial -V, say).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${WIN_BUILD_DIR:-$ROOT/build-win}"

say() { echo "test-windows: $*"; }

source "$ROOT/scripts/find-wine.sh"
if [ -z "$WINE" ] || [ -z "$WINESERVER" ]; then
  say "skipped: Wine is not installed (Debian package wine64)"
  exit 0
fi
if ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
  say "skipped: the cross compiler is not installed (Debian package g++-mingw-w64-x86-64)"
  exit 0
fi
command -v socat >/dev/null || { say "socat is needed for the COM port tests (Debian package socat)"; exit 1; }

say "building in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DRUBRICA_GUI=OFF -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
BIN="$BUILD/tests/win/bin"

RUN="$BUILD/wine-run"
export WINEPREFIX="$RUN/prefix"
export WINEDEBUG=-all
# No display: nothing here opens a window. No Mono or Gecko either, so the
# first start does not offer to download them.
export DISPLAY="" WAYLAND_DISPLAY=""
export WINEDLLOVERRIDES="mscoree=;mshtml="
# Wine turns the command line of `reg add` into UTF-16 by the Unix locale.
export LC_ALL=C.UTF-8

winpath() { local p="${1//\//\\}"; echo "Z:$p"; }

SOCATS=()
cleanup() {
  set +e
  # The terminals this shell held may have become its controlling terminal;
  # their end must not hang up the script with the result still to report.
  trap '' HUP
  exec 3>&- 4>&- 5>&- 6>&-
  for pid in "${SOCATS[@]}"; do kill "$pid" 2>/dev/null; done
  "$WINESERVER" -k >/dev/null 2>&1
  [ -d "$WINEPREFIX/drive_c/SOLALETTURA" ] && chmod u+w "$WINEPREFIX/drive_c/SOLALETTURA"
  if [ "${KEEP_WINEPREFIX:-0}" != 1 ]; then rm -rf "$RUN"; fi
}
trap cleanup EXIT

if [ -d "$RUN" ]; then chmod -R u+w "$RUN" 2>/dev/null || true; rm -rf "$RUN"; fi
mkdir -p "$RUN"

say "creating the Wine prefix"
start=$(date +%s)
if ! "$WINE" wineboot -i >"$RUN/wineboot.log" 2>&1; then
  cat "$RUN/wineboot.log"; say "wineboot failed"; exit 1
fi
"$WINESERVER" -w
say "prefix ready in $(( $(date +%s) - start )) s"

# COM1 and COM2: pseudo-terminals whose other end socat copies into a file.
# The script keeps each terminal open itself, so the ends stay up while the
# tests open and close the ports. COM3: a terminal nobody reads, for the
# stalled line. COM4: a device that is not there. (The copies are not
# named comN.bin: on Windows COM1 with any extension is the port itself.)
for n in 1 2; do
  : >"$RUN/linea$n.bin"
  socat -u "pty,rawer,echo=0,link=$RUN/com$n,wait-slave" "OPEN:$RUN/linea$n.bin,wronly,append" &
  SOCATS+=($!)
done
mkfifo "$RUN/stall"
exec 5<>"$RUN/stall"
socat -u STDIN "pty,rawer,echo=0,link=$RUN/com3" <"$RUN/stall" &
SOCATS+=($!)
for _ in $(seq 50); do
  [ -e "$RUN/com1" ] && [ -e "$RUN/com2" ] && [ -e "$RUN/com3" ] && break
  sleep 0.1
done
[ -e "$RUN/com1" ] && [ -e "$RUN/com2" ] && [ -e "$RUN/com3" ] || { say "socat made no terminals"; exit 1; }
exec 3<>"$RUN/com1" 4<>"$RUN/com2" 6<>"$RUN/com3"

reg() { "$WINE" reg add "$@" /f >/dev/null 2>&1 || { say "reg add $* failed"; exit 1; }; }

say "writing the registry"
"$WINESERVER" -p >/dev/null 2>&1
# Wine makes its dosdevices/comN links from these at start-up.
for n in 1 2 3; do reg 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d "$RUN/com$n"; done
reg 'HKLM\Software\Wine\Ports' /v COM4 /t REG_SZ /d "$RUN/com4-missing"

K1='HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO'
K2='HKLM\SOFTWARE\Microsoft\Shared Tools Location'
reg "$K1" /v PATH /t REG_SZ /d 'C:\Strumenti di Sistema\msinfo32.exe'
reg "$K1" /v ACCENTATO /t REG_SZ /d 'C:\Programmi\Utilità\msinfo32.exe'
reg "$K1" /v ESPANDIBILE /t REG_EXPAND_SZ /d '%SystemRoot%\system32\msinfo32.exe'
reg "$K1" /v NUMERO /t REG_DWORD /d 0x12AB3C4D
reg "$K1" /v VUOTO /t REG_SZ /d ''
reg "$K1" /v LIMITE /t REG_SZ /d "$(printf 'x%.0s' $(seq 1023))"
reg "$K1" /v LUNGO /t REG_SZ /d "$(printf 'x%.0s' $(seq 1100))"
reg "$K2" /v MSINFO /t REG_SZ /d 'C:\Strumenti di Sistema'

# Mail and web addresses open the recorder, never a real browser.
HANDLER="\"$(winpath "$BIN/recorder.exe")\" \"%1\""
for scheme in mailto http https; do reg "HKCR\\$scheme\\shell\\open\\command" /ve /d "$HANDLER"; done

mkdir -p "$WINEPREFIX/drive_c/Strumenti di Sistema" "$WINEPREFIX/drive_c/SOLALETTURA"
cp "$BIN/recorder.exe" "$WINEPREFIX/drive_c/Strumenti di Sistema/msinfo32.exe"
cp "$BIN/recorder.exe" "$WINEPREFIX/drive_c/SOLALETTURA/recorder.exe"
chmod a-w "$WINEPREFIX/drive_c/SOLALETTURA"

# A new server reads the ports again.
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w
"$WINESERVER" -p >/dev/null 2>&1
"$WINE" reg query 'HKLM\Software\Wine\Ports' >/dev/null 2>&1
for n in 1 2 3; do
  if [ "$(readlink "$WINEPREFIX/dosdevices/com$n")" != "$RUN/com$n" ]; then
    say "Wine's com$n is $(readlink "$WINEPREFIX/dosdevices/com$n" || echo missing), not the test terminal"
    exit 1
  fi
done

say "running the tests under Wine"
export RUBRICA_WINE_SETUP=1
RUBRICA_COM1_CAPTURE="$(winpath "$RUN/linea1.bin")"
RUBRICA_COM2_CAPTURE="$(winpath "$RUN/linea2.bin")"
export RUBRICA_COM1_CAPTURE RUBRICA_COM2_CAPTURE
status=0
(cd "$BUILD" && ctest --output-on-failure "$@") || status=$?
if [ "$status" -eq 0 ]; then say "all passed"; else say "FAILED"; fi
exit "$status"
