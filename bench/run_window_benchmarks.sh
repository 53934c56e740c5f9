#!/usr/bin/env bash
# The window benchmarks, each offscreen and then under a private Xvfb with the
# X11 platform, and the start-up against a bare Qt window under the same X
# server. Every line gives the program's figure, its baseline from the same
# run and the ratio.
#   bench/run_window_benchmarks.sh [BUILD_DIR] [START_UP_RUNS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
RUNS="${2:-30}"
BENCH="$BUILD/bench"

WORK="$(mktemp -d)"
XVFB=""
cleanup() {
  if [ -n "$XVFB" ]; then kill "$XVFB" 2>/dev/null || true; wait "$XVFB" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB=$!
    DISPLAY_X=":$n"
    for _ in $(seq 50); do DISPLAY=$DISPLAY_X xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    break
  fi
done
DISPLAY=${DISPLAY_X:-} xdpyinfo >/dev/null 2>&1 || { echo "no X display could be started" >&2; exit 1; }

run() {  # platform, benchmark, filter
  local platform="$1" bin="$2" filter="$3"
  DISPLAY="$DISPLAY_X" QT_QPA_PLATFORM="$platform" "$BENCH/$bin" --benchmark_filter="$filter" 2>/dev/null |
    grep -E '^BM_' || { echo "$bin failed on $platform" >&2; return 1; }
}

echo "== drop-down of names until its popup is complete: painted and laid out to its last line, with its paints (baseline: the load of the same archive; beside it the same popup with one line)"
echo "   (vs_bar_lines: against the same popup with eleven lines, the fewest that give it a scroll bar)"
for p in offscreen xcb; do run "$p" bench_search 'BM_Load/9999|BM_ElencoPainted'; done
echo
echo "== list window until the whole list is laid out, painted and scrollable (baseline: the same window, one record)"
for p in offscreen xcb; do run "$p" bench_elenco 'BM_mnuElenco/'; done
echo "-- the first opening after start-up, each in a fresh process, one record and the largest archive in turn (medians of $RUNS rounds)"
for p in offscreen xcb; do
  for _ in $(seq "$RUNS"); do
    for n in 1 32767; do
      DISPLAY="$DISPLAY_X" QT_QPA_PLATFORM="$p" "$BENCH/bench_elenco" --benchmark_filter="BM_mnuElencoFirst/$n/" \
        --benchmark_format=csv 2>/dev/null | grep '^"BM_' | awk -F, -v n="$n" '{print n, $3}'
    done
  done | python3 -c '
import statistics, sys
times = {}
for line in sys.stdin:
    n, t = line.split()
    times.setdefault(n, []).append(float(t))
one, big = statistics.median(times["1"]), statistics.median(times["32767"])
print("BM_mnuElencoFirst/32767 %.3f ms, one record %.3f ms, ratio %.3f %s" % (big, one, big / one, sys.argv[1]))
' "$p" || { echo "bench_elenco failed on $p" >&2; exit 1; }
done
echo
echo "== Cerca ovunque: each keystroke until the list of matches is painted, 32,767 records (baseline: one plain scan of the table for the same text)"
for p in offscreen xcb; do run "$p" bench_cercaovunque 'BM_CercaOvunqueKeystroke'; done
echo
echo "== start-up until the first window is painted, under X (baseline: a bare Qt window)"
[ -x "$BENCH/startup_probe" ] || { echo "startup_probe not built (Debian packages libxcb1-dev, libxcb-damage0-dev)" >&2; exit 1; }
mkdir "$WORK/program"
cp "$BUILD/app/rubrica" "$WORK/program/rubrica"
# Beside it the modules it loads once its window is painted (the caller channel).
cp "$BUILD"/lib/*/rubrica/rubrica_* "$WORK/program/"
(cd "$WORK/program" && DISPLAY="$DISPLAY_X" QT_QPA_PLATFORM=xcb "$BENCH/startup_probe" "$RUNS" \
  "$WORK/program/rubrica" "$BENCH/startup_bare" 2>/dev/null)
echo "-- the same, against a bare window showing one line of text (the font found and loaded)"
(cd "$WORK/program" && DISPLAY="$DISPLAY_X" QT_QPA_PLATFORM=xcb "$BENCH/startup_probe" "$RUNS" \
  "$WORK/program/rubrica" "$BENCH/startup_bare_text" 2>/dev/null)
echo "-- the same, against a bare main window with the program's menu bar, its fonts and the libraries it loads at start-up"
(cd "$WORK/program" && DISPLAY="$DISPLAY_X" QT_QPA_PLATFORM=xcb "$BENCH/startup_probe" "$RUNS" \
  "$WORK/program/rubrica" "$BENCH/startup_bare_menu" 2>/dev/null)
echo
echo "== rubrica --caller handed to a running window until the record is drawn, 32,767 records (baseline: a fresh start until its first window is drawn)"
[ -x "$BENCH/caller_probe" ] || { echo "caller_probe not built (Debian packages libxcb1-dev, libxcb-damage0-dev)" >&2; exit 1; }
mkdir "$WORK/caller"
cp "$BUILD/app/rubrica" "$WORK/caller/rubrica"
cp "$BUILD"/lib/*/rubrica/rubrica_* "$WORK/caller/"
# The two numbers at the end of the largest archive: every record is looked at.
python3 - "$WORK/caller/Rubrica.dat" <<'PY'
import sys
def rec(i, tel):
    name = ("NOMINATIVO %d" % i).ljust(25); addr = ("VIA GARIBALDI %d" % i).ljust(25)
    return (name + addr + "73100" + "LECCE".ljust(15) + "LE" + tel.ljust(12) + " " * 12 + "TC" + " " * 65).encode("cp1252")
with open(sys.argv[1], "wb") as f:
    for i in range(32765):
        f.write(rec(i, "0832.%06d" % i))
    f.write(rec(32765, "0831.111111"))
    f.write(rec(32766, "0831.222222"))
PY
(cd "$WORK/caller" && DISPLAY="$DISPLAY_X" QT_QPA_PLATFORM=xcb "$BENCH/caller_probe" "$RUNS" \
  "$WORK/caller/rubrica" "+39 0831 111111" "0831222222" 2>/dev/null)
