#!/usr/bin/env bash
# The command line, run as a script would run it: the program copied alone
# into an empty folder, no display at all, the exported files read back by
# parsers nobody here wrote, the imports compared with the archive.
# Usage: test_cli.sh PROGRAM PYTHON
set -euo pipefail
PROGRAM="$1"
PYTHON="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$PROGRAM" "$WORK/rubrica"
# Beside it, the modules it loads for its options, the printing and the sync.
cp "$(dirname "$PROGRAM")"/../lib/*/rubrica/rubrica_* "$WORK/"
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }
# No display: a window or a display connection would make the program fail.
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ./rubrica "$@"; }

"$PYTHON" "$HERE/make_archive.py" Rubrica.dat

run --export contatti.vcf >out.txt || fail "--export vcf"
grep -q "Esportati 8 contatti da 'Rubrica' in contatti.vcf" out.txt || fail "export report: $(cat out.txt)"
"$PYTHON" "$HERE/check_export.py" Rubrica.dat contatti.vcf || fail "vCard read back"
run --export contatti.csv </dev/null >/dev/null || fail "--export csv"
"$PYTHON" "$HERE/check_export.py" Rubrica.dat contatti.csv || fail "CSV read back"

# An existing file is replaced only when the question is answered.
before="$(md5sum contatti.csv)"
if run --export contatti.csv --archive 2 </dev/null 2>err.txt; then fail "replaced without --yes"; fi
[ "$before" = "$(md5sum contatti.csv)" ] || fail "the file changed without --yes"
grep -q -- "--yes" err.txt || fail "the refusal does not name --yes"

# Round trips into the empty archives.
run --import contatti.vcf --archive 2 --yes >out.txt || fail "--import vcf"
[ "$(cat out.txt)" = "Importati 7 contatti in 'Rubrica Due': 0 già presenti, 0 senza nome, 1 doppione nel file, 1 chiamato come l'organizzazione, l'e-mail o il numero (non aveva nome)" ] ||
  fail "import report: $(cat out.txt)"
"$PYTHON" "$HERE/check_export.py" --same Rubrica.dat Rubrica2.dat || fail "vCard round trip"
run --import contatti.csv --archive 3 --yes >/dev/null || fail "--import csv"
"$PYTHON" "$HERE/check_export.py" --same Rubrica.dat Rubrica3.dat || fail "CSV round trip"

# Again: every contact is already there and nothing is written.
before="$(md5sum Rubrica3.dat)"
run --import contatti.csv --archive 3 --yes >out.txt || fail "second import"
grep -q "8 già presenti" out.txt || fail "second import report: $(cat out.txt)"
[ "$before" = "$(md5sum Rubrica3.dat)" ] || fail "the second import changed the archive"

# Without --yes and without a terminal the import refuses.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:NUOVO\r\nEND:VCARD\r\n' >nuovo.vcf
before="$(md5sum Rubrica.dat)"
if run --import nuovo.vcf </dev/null >/dev/null 2>err.txt; then fail "imported without --yes"; fi
[ "$before" = "$(md5sum Rubrica.dat)" ] || fail "the refused import changed the archive"
grep -q -- "--yes" err.txt || fail "the refusal does not name --yes"

# Damaged input: the line is named, the archive untouched, the status not zero.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\n' >rotto.vcf
if run --import rotto.vcf --yes >/dev/null 2>err.txt; then fail "a damaged file was imported"; fi
grep -q "riga 5" err.txt || fail "the damaged line is not named: $(cat err.txt)"
[ "$before" = "$(md5sum Rubrica.dat)" ] || fail "the damaged import changed the archive"

run --help >out.txt || fail "--help"
grep -q -- "--import FILE" out.txt && grep -q "archivio" out.txt || fail "--help text"
set +e
run --archive 4 --export x.vcf 2>/dev/null
[ $? -eq 2 ] || fail "a wrong archive number is not a usage error"
# A mistyped option: the usage on standard error and status 2, no window (no display here).
run --exprot x.vcf >out.txt 2>err.txt
[ $? -eq 2 ] || fail "a mistyped option is not a usage error"
grep -q -- "opzione sconosciuta: --exprot" err.txt && grep -q -- "--import FILE" err.txt ||
  fail "a mistyped option does not show the usage: $(cat err.txt)"
[ ! -s out.txt ] || fail "a mistyped option wrote to standard output"
run --archive 2 --bogus 2>/dev/null
[ $? -eq 2 ] || fail "an unknown option after a good one is not a usage error"
set -e

# Outside input that is no regular file is refused at once, a FIFO included.
mkfifo pipe.csv
before="$(md5sum Rubrica.dat)"
if timeout 10 ./rubrica --import pipe.csv --yes >/dev/null 2>err.txt; then fail "a FIFO was imported"; fi
grep -q "non è un file normale" err.txt || fail "the FIFO is not refused clearly: $(cat err.txt)"
if timeout 10 ./rubrica --import /dev/zero --yes >/dev/null 2>err.txt; then fail "/dev/zero was imported"; fi
grep -q "non è un file normale" err.txt || fail "/dev/zero is not refused clearly: $(cat err.txt)"
# Beyond 64 MB: refused before it is read (a sparse file: no disk spent).
truncate -s 65M grande.vcf
if timeout 10 ./rubrica --import grande.vcf --yes >/dev/null 2>err.txt; then fail "a 65 MB file was imported"; fi
grep -q "più grande di 64 MB" err.txt || fail "the large file is not refused clearly: $(cat err.txt)"
[ "$before" = "$(md5sum Rubrica.dat)" ] || fail "a refused import changed the archive"
# An export through a link to a FIFO leaves the FIFO in place.
ln -s pipe.csv link.csv
if timeout 10 ./rubrica --export link.csv --yes >/dev/null 2>err.txt; then fail "exported into a FIFO"; fi
[ -p pipe.csv ] && [ -L link.csv ] || fail "the export replaced the FIFO or its link"

# A copy without its modules says which one it lacks and touches no archive.
mkdir alone
cp "$PROGRAM" alone/rubrica
cp Rubrica.dat alone/
before="$(md5sum <alone/Rubrica.dat)"
if (cd alone && env -u DISPLAY ./rubrica --export x.vcf >out.txt 2>err.txt); then fail "ran its options without its module"; fi
grep -q "manca il modulo rubrica_options" alone/err.txt || fail "no word of the missing module: $(cat alone/err.txt)"
[ ! -e alone/x.vcf ] && [ "$(md5sum <alone/Rubrica.dat)" = "$before" ] || fail "the copy without its module wrote files"
echo "command line: all checks passed"
