#!/usr/bin/env bash
# The PDF of a full archive (32,767 records) beside Python's reportlab
# (Debian's python3-reportlab) drawing the same table on the same pages: A4,
# 15 mm margins, the letterhead, the header row on every page, the rows cut
# to their columns with "…", "Pagina n di m", Liberation Sans embedded and
# the pages compressed. Also prints the program's figure beside writing the
# same text to a file. Rounds alternate the program and the peer; medians.
#   [ROUNDS=5] bench/pdf_peer.sh build/bench/bench_print
set -euo pipefail

BENCH="${1:-}"
[ -x "$BENCH" ] || { echo "usage: $0 path/to/bench_print" >&2; exit 2; }
PY=/usr/bin/python3
"$PY" -c 'import reportlab' 2>/dev/null || { echo "python3-reportlab is missing" >&2; exit 2; }
ROUNDS="${ROUNDS:-5}"
REGULAR="$(fc-match -f '%{file}' 'Arial')"
BOLD="$(fc-match -f '%{file}' 'Arial:bold')"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The peer: the benchmark's own archive (the same names, streets and kinds),
# sorted by name, laid out as the program lays it out.
cat >"$WORK/peer.py" <<'PY'
import os, sys, time
from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

out, regular, bold, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
program_pages = int(sys.argv[5])  # rows a page as the program puts them (its fonts' rounding)
pdfmetrics.registerFont(TTFont("Sans", regular))
pdfmetrics.registerFont(TTFont("Sans-Bold", bold))
N = 32767
COLS = [("Cognome e nome", 24.5), ("Indirizzo", 24.5), ("C.A.P.", 5.5), ("Città", 15.5), ("Prov.", 4.7),
        ("Telefono", 10.6), ("Fax/Cellulare", 11), ("C/F", 3.7)]
HEAD = [("DITTA ESEMPIO SRL", "Sans-Bold", 16), ("Ingrosso", "Sans", 13), ("Via Garibaldi 12", "Sans", 10),
        ("73100 Lecce (LE)", "Sans", 10), ("Tel. 0832 1 - Fax 0832 2", "Sans", 10)]

def spacing(font, size):
    face = pdfmetrics.getFont(font).face
    # Liberation Sans: ascent, descent and line gap, as Qt spaces its lines
    return (face.ascent - face.descent + 33) * size / 1000.0

def elide(text, width, font, size):
    if not text or pdfmetrics.stringWidth(text, font, size) <= width:
        return text
    lo, hi = 0, len(text)
    fits = lambda n: pdfmetrics.stringWidth(text[:n].rstrip(" ") + "…", font, size) <= width
    if not fits(0):
        return ""
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if fits(mid): lo = mid
        else: hi = mid
    return text[:lo].rstrip(" ") + "…"

def render(path):
    records = [("NOME %d" % ((i * 7919) % N), "VIA ROMA %d" % i, "", "", "", "0832123456", "",
                "C" if i % 3 else "F") for i in range(N)]
    records.sort(key=lambda r: r[0])
    pw, ph = A4
    left, top, width = 15 * mm, ph - 15 * mm, pw - 30 * mm
    height = ph - 30 * mm
    total = sum(s for _, s in COLS)
    colw = [width * s / total for _, s in COLS]
    colx = [left + sum(colw[:i]) for i in range(len(colw))]
    pad = 2
    row = spacing("Sans", 7.5) * 1.3
    y = sum(spacing(f, s) for _, f, s in HEAD) + 8
    archive_top = y
    y += spacing("Sans-Bold", 10) + 6
    header_top = y
    rows_top = y + row + 2
    footer_top = height - spacing("Sans", 8)
    per_page = (N + program_pages - 1) // program_pages
    pages = (N + per_page - 1) // per_page
    c = canvas.Canvas(path, pagesize=A4, pageCompression=1)
    c.setTitle("Rubrica")

    def cells(values, font, at):
        base = top - at - row / 2 - 7.5 * 0.3
        for k, v in enumerate(values):
            inner = colw[k] - 2 * pad
            t = elide(v, inner, font, 7.5)
            if not t:
                continue
            if k + 1 == len(values):
                c.drawCentredString(colx[k] + pad + inner / 2, base, t)
            else:
                c.drawString(colx[k] + pad, base, t)

    for p in range(pages):
        y = 0
        for text, font, size in HEAD:
            y += spacing(font, size)
            c.setFont(font, size)
            c.drawCentredString(left + width / 2, top - y + size * 0.25, text)
        c.setFont("Sans-Bold", 10)
        c.drawString(left, top - archive_top - 10, "Rubrica")
        c.drawRightString(left + width, top - archive_top - 10, "24/12/2026")
        c.setFont("Sans-Bold", 7.5)
        cells([t for t, _ in COLS], "Sans-Bold", header_top)
        c.setLineWidth(0.5)
        c.line(left, top - rows_top + 1, left + width, top - rows_top + 1)
        c.setFont("Sans", 7.5)
        for i, r in enumerate(records[p * per_page:(p + 1) * per_page]):
            cells(r, "Sans", rows_top + i * row)
        c.setFont("Sans", 8)
        c.drawCentredString(left + width / 2, top - height, "Pagina %d di %d" % (p + 1, pages))
        c.showPage()
    c.save()
    return pages

for _ in range(rounds):
    t = time.perf_counter()
    pages = render(out)
    print("%.3f %d" % ((time.perf_counter() - t) * 1000, pages))
PY

for r in $(seq "$ROUNDS"); do
  QT_QPA_PLATFORM=offscreen "$BENCH" --benchmark_filter='BM_TextFileBaseline|BM_ExportPdf' \
    --benchmark_out="$WORK/program-$r.json" --benchmark_out_format=json >/dev/null 2>&1 ||
    { echo "the benchmark failed" >&2; exit 1; }
  PAGES="$("$PY" -c 'import json, sys
print(next(int(b["pages"]) for b in json.load(open(sys.argv[1]))["benchmarks"] if "pages" in b))' "$WORK/program-$r.json")"
  "$PY" "$WORK/peer.py" "$WORK/peer.pdf" "$REGULAR" "$BOLD" 1 "$PAGES" >>"$WORK/peer.ms"
done
[ "$(pdfinfo "$WORK/peer.pdf" | awk '/^Pages:/ {print $2}')" = "$PAGES" ] || { echo "the peer's pages differ" >&2; exit 1; }

"$PY" - "$WORK" "$ROUNDS" <<'PY'
import glob, json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
def times(name):
    t = []
    for f in glob.glob(f"{work}/program-*.json"):
        t += [b["real_time"] for b in json.load(open(f))["benchmarks"] if b["name"].startswith(name)]
    return statistics.median(t)
pdf, text = times("BM_ExportPdf"), times("BM_TextFileBaseline")
lines = [l.split() for l in open(f"{work}/peer.ms")]
peer = statistics.median(float(l[0]) for l in lines)
print(f"{'':28} {'program':>10} {'baseline':>10} {'ratio':>7} {'(target)':>9}")
print(f"{'PDF vs the text file':28} {pdf:7.1f} ms {text:7.1f} ms {pdf / text:7.2f} {'<= 10':>9}")
print(f"{'PDF vs reportlab':28} {pdf:7.1f} ms {peer:7.1f} ms {peer / pdf:7.2f} {'>= 3':>9}   (peer/program)")
print(f"32,767 records on {lines[0][1]} pages in each; medians of {rounds} alternated rounds")
PY
