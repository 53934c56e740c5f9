#!/usr/bin/env bash
# The window tests that run offscreen on Linux, built for Windows and run
# under Wine with Windows' own platform plug-in on a private Xvfb display.
# Not part of scripts/test.sh: under Wine some of them still fail (fonts,
# Wine's window manager); this prints each test's totals and exits non-zero
# when any test fails. Needs the build of scripts/build-windows.sh.
#   scripts/test-windows-windows.sh [test_name ...]
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build-windows"
source "$ROOT/scripts/wine-lib.sh"
TESTS=("$@")
[ ${#TESTS[@]} -gt 0 ] || TESTS=(test_helpers test_editing test_rubricafrm test_persfrm test_search test_hints
  test_keyboard test_infofrm test_elencofrm test_converfrm test_accessibility test_rendering)
QT="$(sed -n 's/^RUBRICA_WIN_QT:[A-Z]*=//p' "$OUT/build/CMakeCache.txt")"
[ -n "$QT" ] || { say "no Windows build in $OUT/build: run scripts/build-windows.sh first"; exit 1; }
cmake --build "$OUT/build" -j"${JOBS:-4}" --target "${TESTS[@]}" >"$OUT/window-tests-build.log" 2>&1 ||
  { tail -30 "$OUT/window-tests-build.log"; exit 1; }

new_prefix "$OUT/wine-window-tests"
start_display
boot_prefix
# The DLLs from where the build found them; Qt's plug-ins beside them.
WINEPATH="$(winpath "$QT/bin");$(winpath "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")");$(winpath /usr/x86_64-w64-mingw32/lib)"
export WINEPATH QT_PLUGIN_PATH="$(winpath "$QT/plugins")" QT_QPA_PLATFORM=windows
status=0
for t in "${TESTS[@]}"; do
  log="$RUN/$t.txt"
  (cd "$OUT/build/tests" && timeout 300 "$WINE" "$t.exe" -o "$(winpath "$log"),txt" >/dev/null 2>&1)
  rc=$?
  say "$t: $(grep -h '^Totals' "$log" 2>/dev/null || echo "no result (status $rc)")"
  [ "$rc" = 0 ] || status=1
  stop_wine
done
KEEP_WINEPREFIX=1
say "logs in $RUN"
exit "$status"
