#!/usr/bin/env bash
# The window tests that run offscreen on Linux, built for Windows and run
# under Wine with Windows' own platform plug-in. Each test runs on a private
# Xvfb display in a Wine prefix of its own (window activation and focus are
# per display), WINE_JOBS tests at once (default: the number of processors,
# at most 4). Prints each test's totals and time, and exits non-zero when any
# test fails. Needs the build of scripts/build-windows.sh.
#   scripts/test-windows-windows.sh [test_name ...]
# WINE_TESTS_DIR: where the prefixes and logs go (default build-windows/wine-window-tests).
# JOBS: build jobs (default: the number of processors, at most 6);
# WINE_TEST_TIMEOUT: seconds a test may take (default 300).
# scripts/test.sh runs it after the checks of the Windows program.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build-windows"
source "$ROOT/scripts/wine-lib.sh"
TESTS=("$@")
# The longest first, so that the last to end is a short one.
[ ${#TESTS[@]} -gt 0 ] || TESTS=(test_persfrm test_editing test_rubricafrm test_search test_elencofrm test_infofrm
  test_converfrm test_hints test_keyboard test_rendering test_accessibility test_helpers)
QT="$(sed -n 's/^RUBRICA_WIN_QT:[A-Z]*=//p' "$OUT/build/CMakeCache.txt" 2>/dev/null)"
[ -n "$QT" ] || { say "no Windows build in $OUT/build: run scripts/build-windows.sh first"; exit 1; }
JOBS="${JOBS:-$(n=$(nproc); [ "$n" -gt 6 ] && n=6; echo "$n")}"
cmake --build "$OUT/build" -j"$JOBS" --target "${TESTS[@]}" >"$OUT/window-tests-build.log" 2>&1 ||
  { tail -30 "$OUT/window-tests-build.log"; exit 1; }

JOBS_WINE="${WINE_JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}"
[ "$JOBS_WINE" -gt ${#TESTS[@]} ] && JOBS_WINE=${#TESTS[@]}
[ "$JOBS_WINE" -ge 1 ] || JOBS_WINE=1
TIMEOUT="${WINE_TEST_TIMEOUT:-300}"

new_prefix "${WINE_TESTS_DIR:-$OUT/wine-window-tests}"
TEMPLATE="$WINEPREFIX"
DISPLAYS=()
for _ in $(seq "$JOBS_WINE"); do
  start_display
  DISPLAYS+=("$DISPLAY")
done
boot_prefix
# With no window manager on the display, Wine waits for one (up to two
# seconds) each time a window it has handed over is hidden or destroyed,
# which was most of the tests' time: here the windows stay Wine's own.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$RUN/reg.log" 2>&1 ||
  { cat "$RUN/reg.log"; fail "the Wine prefix could not be set up"; }
stop_wine

# Every worker's Wine stopped, whatever way this script ends.
PREFIXES=("$TEMPLATE")
stop_workers() {
  local p
  for p in "${PREFIXES[@]}"; do WINEPREFIX="$p" stop_wine; done
}
trap 'stop_workers; cleanup' EXIT

# A worker's prefix: Windows' folders of programs and libraries linked to
# the booted one's (nothing writes into them); everything else copied: the
# registry, the stamp that tells Wine the prefix is up to date, the files at
# the top of C:\windows (win.ini...) and the user's folders.
clone_prefix() {
  local dest="$1"
  mkdir -p "$dest/drive_c"
  find "$TEMPLATE" -mindepth 1 -maxdepth 1 ! -name drive_c ! -name wineserver -exec cp -a -t "$dest/" {} +
  find "$TEMPLATE/drive_c" -mindepth 1 -maxdepth 1 ! -name windows -exec cp -a -t "$dest/drive_c/" {} +
  cp -al "$TEMPLATE/drive_c/windows" "$dest/drive_c/"
  find "$TEMPLATE/drive_c/windows" -mindepth 1 -maxdepth 1 -type f \
    -exec cp -a --remove-destination -t "$dest/drive_c/windows/" {} +
}
for i in $(seq 1 $((JOBS_WINE - 1))); do
  PREFIXES+=("$RUN/prefix-$i")
  clone_prefix "$RUN/prefix-$i"
done

# The DLLs from where the build found them; Qt's plug-ins beside them.
WINEPATH="$(winpath "$QT/bin");$(winpath "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")");$(winpath /usr/x86_64-w64-mingw32/lib)"
export WINEPATH QT_PLUGIN_PATH="$(winpath "$QT/plugins")" QT_QPA_PLATFORM=windows

run_test() {
  local t="$1" log="$RUN/$1.txt" start rc
  start=$(date +%s)
  (cd "$OUT/build/tests" && timeout "$TIMEOUT" "$WINE" "$t.exe" -o "$(winpath "$log"),txt" >"$RUN/$t.out" 2>&1)
  rc=$?
  stop_wine
  echo "$rc" >"$RUN/$t.rc"
  say "$t: $(grep -h '^Totals' "$log" 2>/dev/null || echo "no result (status $rc)") ($(( $(date +%s) - start )) s)"
}

# Each worker takes the next test nobody has taken (mkdir is atomic).
worker() {
  export DISPLAY="${DISPLAYS[$1]}" WINEPREFIX="${PREFIXES[$1]}"
  local t
  for t in "${TESTS[@]}"; do
    mkdir "$RUN/taken-$t" 2>/dev/null || continue
    run_test "$t"
  done
}

start=$(date +%s)
WORKERS=()
for i in $(seq 0 $((JOBS_WINE - 1))); do
  worker "$i" &
  WORKERS+=($!)
done
wait "${WORKERS[@]}"

status=0
failed=()
for t in "${TESTS[@]}"; do
  if [ "$(cat "$RUN/$t.rc" 2>/dev/null)" != 0 ]; then status=1; failed+=("$t"); fi
done
say "${#TESTS[@]} window tests under Wine in $(( $(date +%s) - start )) s with $JOBS_WINE at once"
# The prefixes go; the logs stay for a look.
[ -n "${KEEP_PREFIXES:-}" ] || for p in "${PREFIXES[@]}"; do rm -rf "$p"; done
KEEP_WINEPREFIX=1
if [ "$status" != 0 ]; then
  say "failed: ${failed[*]} (logs in $RUN)"
else
  say "logs in $RUN"
fi
exit "$status"
