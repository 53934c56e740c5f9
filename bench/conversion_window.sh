#!/usr/bin/env bash
# The whole conversion run in the window, under a real X display (Xvfb with
# the X11 platform) and offscreen, beside the conversion without the window
# and beside a Python peer (its csv module, the same mapping, the same
# listing). Builds nothing: give it the built conversion benchmark. On a
# loaded machine the rounds alternate the three and the medians are printed.
#   [ROUNDS=5] [REPS=5] bench/conversion_window.sh build/bench/bench_conversion
set -euo pipefail

BENCH="${1:-}"
[ -x "$BENCH" ] || { echo "usage: $0 path/to/bench_conversion" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup.sh installs it)" >&2; exit 2; }
REPS="${REPS:-5}"
ROUNDS="${ROUNDS:-3}"

WORK="$(mktemp -d)"
XPID=""
cleanup() {
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# The benchmark's own listing: 32,767 entries, every third name quoted with
# a comma inside, the others with a "v." street.
python3 - "$WORK/elenco.txt" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    for i in range(1, 32768):
        n = str(i)
        name = f'"Rossi, Mario {n}"' if i % 3 == 0 else f"Bianchi Luca {n} v.Roma {n}"
        f.write(f"{name},Piazza Dante {n},Lecce,0832-{n}\r\n".encode("cp1252"))
PY

# A display of its own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XPID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY_NUM=":$(head -n1 "$WORK/display")"

run_bench() {  # platform, json out (one per round)
  env DISPLAY="$DISPLAY_NUM" QT_QPA_PLATFORM="$1" RUBRICA_BENCH_LISTING="$WORK/elenco.txt" \
    RUBRICA_BENCH_OUTPUT="$WORK/program-$1.dat" RUBRICA_BENCH_PEAK_MB=0 \
    "$BENCH" --benchmark_filter='BM_ReadAndConvert|BM_WindowRun|BM_YieldsAlone' --benchmark_repetitions="$REPS" \
    --benchmark_out="$2" --benchmark_out_format=json >/dev/null 2>&1
}

# The peer: the same reading, mapping and 163-byte records, written and
# flushed the same way; its output must be the program's byte for byte.
cat >"$WORK/peer.py" <<'PY'
import csv, os, statistics, sys, time

def fit(s, w): return s[:w].ljust(w)
def trim(s): return s.strip(" ")

def record(nome, ind, citta, tel, cap):
    nome, ind, citta, tel = fit(nome, 80), fit(ind, 80), fit(citta, 14), fit(tel, 13)
    indirizzo = fit(ind.upper(), 25) if trim(ind) else fit("N.D.", 25)
    if not trim(nome):
        nominativo = fit((trim(ind) + "*").upper(), 25)
    else:
        v = nome.find("v.")
        if v < 0:
            nominativo = fit(nome.upper(), 25)
        elif v == 0:
            nominativo = fit("NON INDICATO !!!", 25)
        else:
            nominativo = fit(trim(nome[: v - 1]).upper(), 25)
            indirizzo = fit(("VIA " + trim(nome[v + 2:])).upper(), 25)
    testo = (nominativo + indirizzo + fit(cap, 5) + fit(trim(citta).upper(), 15) + "LE"
             + fit(trim(tel.replace("-", "")), 12))
    return testo.encode("cp1252") + b"\0" * 12 + b"TC" + b"\0" * 65

def convert(src, dst):
    with open(src, newline="", encoding="cp1252") as f:
        out = [record(*row[:4], "73100") for row in csv.reader(f, skipinitialspace=True) if row]
    tmp = dst + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"".join(out))
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, dst)

for _ in range(int(sys.argv[3])):
    t = time.perf_counter()
    convert(sys.argv[1], sys.argv[2])
    print((time.perf_counter() - t) * 1000)
PY

for r in $(seq "$ROUNDS"); do
  run_bench xcb "$WORK/xcb-$r.json"
  run_bench offscreen "$WORK/offscreen-$r.json"
  python3 "$WORK/peer.py" "$WORK/elenco.txt" "$WORK/peer.dat" "$REPS" >>"$WORK/peer.ms"
done

for p in xcb offscreen; do
  cmp -s "$WORK/peer.dat" "$WORK/program-$p.dat" || { echo "the peer's archive differs from the program's ($p)" >&2; exit 1; }
done

python3 - "$WORK" "$ROUNDS" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
peer = statistics.median(float(l) for l in open(f"{work}/peer.ms"))
def median(platform, name):
    times = []
    for r in range(1, rounds + 1):
        runs = json.load(open(f"{work}/{platform}-{r}.json"))["benchmarks"]
        times += [b["real_time"] for b in runs if b["name"] == name and b.get("run_type") == "iteration"]
    return statistics.median(times)
print(f"{'':10} {'window run':>12} {'no window':>12} {'ratio':>7} {'(target)':>9} "
      f"{'Python peer':>12} {'peer/window':>12} {'(target)':>9} {'yields alone':>13}")
for p in ("xcb", "offscreen"):
    w, c, y = median(p, "BM_WindowRun"), median(p, "BM_ReadAndConvert"), median(p, "BM_YieldsAlone")
    print(f"{p:10} {w:9.1f} ms {c:9.1f} ms {w / c:7.2f} {'<= 1.5':>9} {peer:9.1f} ms {peer / w:12.1f} {'>= 10':>9}"
          f" {y:10.1f} ms")
print(f"32,767 entries; medians of {rounds} alternated rounds of the window, the core and the peer;")
print("the peer's archive is the program's byte for byte;")
print("yields alone: the shown window and one yield to the event loop per entry, nothing else")
PY
