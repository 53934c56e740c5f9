#!/usr/bin/env bash
# Checks under Wine what scripts/build-windows.sh made, as a user on Windows
# would meet it: the installer installs silently into a fresh Wine prefix,
# the program file carries its icon, the program starts from its Start-menu
# entry and shows its window, a record typed and saved there lands byte for
# byte in %APPDATA%\Rubrica\Rubrica.dat, the main window, the settings and
# the sync dialog have the places and sizes of the Linux build's with every
# caption whole (pictures of both in build-windows/screenshots/),
# --export and --pdf of a seeded archive give the bytes and the text of the
# Linux build, a number handed over by --caller is shown in the open window,
# and the uninstaller leaves the user's files.
# Needs Xvfb, xdotool, xclip, ImageMagick and poppler-utils; skips (exit 0) without Wine.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build-windows"
VERSION="$(sed -n 's/^project(rubrica VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
SETUP="$OUT/rubrica-$VERSION-setup.exe"
LINUX_RUBRICA="${LINUX_RUBRICA:-$OUT/host/app/rubrica}"
source "$ROOT/scripts/wine-lib.sh"

[ -f "$SETUP" ] || { say "no $SETUP: run scripts/build-windows.sh first"; exit 1; }
if [ ! -x "$LINUX_RUBRICA" ]; then
  say "building the Linux program to compare with"
  cmake --build "${RUBRICA_HOST_BUILD:-$OUT/host}" -j"${JOBS:-6}" --target rubrica >/dev/null
fi

RUN="$OUT/wine-check"
new_prefix "$RUN"
start_display
boot_prefix

APPDATA="$WINEPREFIX/drive_c/users/$USER/AppData/Roaming/Rubrica"
PROGDIR="$WINEPREFIX/drive_c/Program Files/Rubrica"
MENUDIR="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Rubrica"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Rubrica'

step "the installer installs silently"
start=$(date +%s)
"$WINE" "$SETUP" /S >>"$RUN/wine.log" 2>&1 || fail "the installer failed"
stop_wine
say "installed in $(( $(date +%s) - start )) s"
[ -f "$PROGDIR/bin/rubrica.exe" ] || fail "no Program Files\\Rubrica\\bin\\rubrica.exe"
[ -f "$PROGDIR/bin/qt.conf" ] || fail "no qt.conf beside the program"
# The modules it loads on first use (the options, the printing, the sync).
for module in rubrica_extra.dll rubrica_options.dll; do
  [ -f "$PROGDIR/bin/$module" ] || fail "no $module beside the installed program"
done
[ -f "$PROGDIR/uninstall.exe" ] || fail "no uninstaller"
# The icon Explorer and the Start menu show, at the sides they ask for.
icons="$(python3 "$ROOT/scripts/program-icon.py" "$PROGDIR/bin/rubrica.exe")" || fail "rubrica.exe's icon: $icons"
for side in 16 24 32 48 256; do
  grep -qx "$side x $side, 32 bits, PNG $side x $side" <<<"$icons" || fail "rubrica.exe's icon has no $side x $side image"
done
[ -f "$MENUDIR/Rubrica.lnk" ] || fail "no Start-menu entry"
[ -f "$MENUDIR/Disinstalla Rubrica.lnk" ] || fail "no Start-menu entry for the uninstaller"
"$WINE" reg query "$UNINSTALL_KEY" /v UninstallString >"$RUN/reg.txt" 2>&1 || fail "no uninstall registry entry"
grep -q 'uninstall.exe' "$RUN/reg.txt" || fail "the registry entry does not name the uninstaller"
stop_wine
pass

step "the program starts from its Start-menu entry and a typed record is saved"
"$WINE" start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Rubrica\Rubrica.lnk' >>"$RUN/wine.log" 2>&1 &
wait_window 'Rubrica Clienti e Fornitori'
MAIN="$FOUND"
[ ! -e "$APPDATA/Rubrica.dat" ] || fail "the archive file was created at start-up"
type_record "$MAIN"
expected="$(printf 'ROSSI NICOLÒ%13sVIA CITTÀ 12%13s73100%41sTF%65s' '' '' '' '' | iconv -f UTF-8 -t CP1252 | od -An -tx1 | tr -d ' \n')"
wait_until size_is "$APPDATA/Rubrica.dat" 163 ||
  fail "Rubrica.dat holds $(stat -c %s "$APPDATA/Rubrica.dat" 2>/dev/null || echo no) bytes, not 163"
[ "$(od -An -tx1 "$APPDATA/Rubrica.dat" | tr -d ' \n')" = "$expected" ] ||
  fail "record bytes differ: $(od -c "$APPDATA/Rubrica.dat" | head -5)"
close_window "$MAIN"
stop_wine
pass

step "the windows have the places and sizes of Linux, every caption whole"
# Both programs on the same display without a window manager, each writing
# its windows' layout reports (RUBRICA_LAYOUT_REPORT) and pictures of them
# into build-windows/screenshots/.
SHOTS="$OUT/screenshots"
rm -rf "$SHOTS"; mkdir -p "$SHOTS/linux" "$SHOTS/wine"
UI="$RUN/linux-ui"
mkdir -p "$UI" && cp "$LINUX_RUBRICA" "$UI/rubrica"
# Beside it, the modules it loads for the sync window.
cp "$(dirname "$LINUX_RUBRICA")"/../lib/*/rubrica/rubrica_* "$UI/"
(cd "$UI" && exec env QT_QPA_PLATFORM=xcb RUBRICA_LAYOUT_REPORT="$SHOTS/linux" ./rubrica >"$UI/log.txt" 2>&1) &
UI_PID=$!
picture_windows "$SHOTS/linux" "$SHOTS/linux"
kill "$UI_PID" 2>/dev/null; wait "$UI_PID" 2>/dev/null || true
wait_gone 'Rubrica Clienti e Fornitori'
RUBRICA_LAYOUT_REPORT="$(winpath "$SHOTS/wine")" "$WINE" 'C:\Program Files\Rubrica\bin\rubrica.exe' >>"$RUN/wine.log" 2>&1 &
picture_windows "$SHOTS/wine" "$SHOTS/wine"
close_window
stop_wine
# The sync dialog is laid out from the style's sizes, which differ between
# the systems: only its size is compared there, and every caption.
python3 "$ROOT/scripts/compare-layouts.py" "$SHOTS/linux" "$SHOTS/wine" \
  RubricaClientieFornitori ModemeIntestazionestampe Sincronizzazione:layout >"$SHOTS/differences.txt" ||
  fail "$(grep -v '^note:' "$SHOTS/differences.txt")"
main_size() { head -1 "$1/RubricaClientieFornitori.txt" | awk -F'\t' '{ sub(",", " x ", $3); sub("menu ", "", $4); print $3 ", menu bar " $4 }'; }
say "  main window $(main_size "$SHOTS/linux") on Linux, $(main_size "$SHOTS/wine") under Wine"
pass

step "--export and --pdf give what the Linux build gives"
python3 "$ROOT/tests/exchange/make_archive.py" "$APPDATA/Rubrica3.dat"
LIN="$RUN/linux"
mkdir -p "$LIN"
cp "$LINUX_RUBRICA" "$LIN/rubrica"
# Beside it, the modules it loads for its options.
cp "$(dirname "$LINUX_RUBRICA")"/../lib/*/rubrica/rubrica_* "$LIN/"
cp "$APPDATA/Rubrica3.dat" "$LIN/"
(cd "$LIN" && env -u DISPLAY QT_QPA_PLATFORM=offscreen ./rubrica --export "$LIN/contatti.vcf" --archive 3 >/dev/null) ||
  fail "the Linux export failed"
EXE='C:\Program Files\Rubrica\bin\rubrica.exe'
"$WINE" "$EXE" --export "$(winpath "$RUN/contatti.vcf")" --archive 3 >"$RUN/export.txt" 2>>"$RUN/wine.log" ||
  fail "rubrica.exe --export failed: $(cat "$RUN/export.txt")"
stop_wine
cmp "$LIN/contatti.vcf" "$RUN/contatti.vcf" || fail "the vCard files differ"
"$WINE" "$EXE" --pdf "$(winpath "$RUN/elenco.pdf")" --archive 3 >"$RUN/pdf.txt" 2>>"$RUN/wine.log" ||
  fail "rubrica.exe --pdf failed: $(cat "$RUN/pdf.txt")"
stop_wine
pdftotext -enc UTF-8 "$RUN/elenco.pdf" "$RUN/elenco.txt" || fail "pdftotext cannot read the PDF"
for text in 'CITTÀ DI PROVA' 'ÀÈÌÒÙ ÇÑ ŠŽŸ ŒÆØ ÂÊÎÔÛ' 'ROSSI MARIO' 'BIANCHI'; do
  grep -qF "$text" "$RUN/elenco.txt" || fail "the PDF's text lacks '$text'"
done
pass

step "a call handed to the open window is shown there (its channel's module loaded)"
"$WINE" start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Rubrica\Rubrica.lnk' >>"$RUN/wine.log" 2>&1 &
wait_window 'Rubrica Clienti e Fornitori'
MAIN="$FOUND"
# The window opens its channel once its first frame is painted.
sleep 2
timeout 120 "$WINE" "$EXE" --caller 0832123456 --archive 3 >"$RUN/caller.txt" 2>>"$RUN/wine.log" ||
  fail "rubrica.exe --caller failed: $(cat "$RUN/caller.txt")"
grep -q '^MOSTRATO .*ROSSI MARIO' "$RUN/caller.txt" || fail "the window's answer: $(cat "$RUN/caller.txt")"
main_window "$MAIN"
close_window "$MAIN"
stop_wine
pass

step "the portable copy runs from its folder and keeps its files there"
ZIP="$OUT/rubrica-$VERSION-win64.zip"
PORT="$WINEPREFIX/drive_c/Portatile"
mkdir -p "$PORT" && (cd "$PORT" && unzip -q "$ZIP") || fail "cannot unpack $ZIP"
cp "$LIN/Rubrica3.dat" "$PORT/Rubrica/"
# The installed copy's archive out of the way: only the one beside this copy may be read.
mv "$APPDATA/Rubrica3.dat" "$RUN/Rubrica3.saved"
"$WINE" 'C:\Portatile\Rubrica\rubrica.exe' --export "$(winpath "$RUN/portatile.vcf")" --archive 3 >/dev/null 2>>"$RUN/wine.log" ||
  fail "the portable rubrica.exe --export failed"
stop_wine
cmp "$LIN/contatti.vcf" "$RUN/portatile.vcf" || fail "the portable copy did not read the archive beside it"
[ ! -e "$APPDATA/Rubrica3.dat" ] || fail "the portable copy made an archive in %APPDATA%"
mv "$RUN/Rubrica3.saved" "$APPDATA/Rubrica3.dat"
pass

step "the Credential Manager keeps the sync passwords"
QT="$(sed -n 's/^RUBRICA_WIN_QT:[A-Z]*=//p' "$OUT/build/CMakeCache.txt")"
(
  export WINEPATH="$(winpath "$QT/bin");$(winpath "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")");$(winpath /usr/x86_64-w64-mingw32/lib)"
  cd "$OUT/build/tests" && timeout 120 "$WINE" test_secretstore.exe -o "$(winpath "$RUN/secretstore.txt"),txt" >/dev/null 2>&1
) || fail "$(grep -E '^(FAIL|Totals)' "$RUN/secretstore.txt" 2>/dev/null)"
say "  $(grep '^Totals' "$RUN/secretstore.txt")"
stop_wine
pass

step "the uninstaller removes the program and leaves the user's files"
"$WINE" "C:\\Program Files\\Rubrica\\uninstall.exe" /S >>"$RUN/wine.log" 2>&1 || fail "the uninstaller failed"
# The uninstaller goes on from a copy of itself in the temporary folder.
timeout 60 "$WINESERVER" -w || fail "the uninstaller did not finish"
stop_wine
[ ! -e "$PROGDIR/bin/rubrica.exe" ] || fail "the program is still there"
[ ! -e "$MENUDIR/Rubrica.lnk" ] || fail "the Start-menu entry is still there"
if "$WINE" reg query "$UNINSTALL_KEY" >/dev/null 2>&1; then fail "the registry entry is still there"; fi
stop_wine
[ "$(od -An -tx1 "$APPDATA/Rubrica.dat" | tr -d ' \n')" = "$expected" ] || fail "the user's archive did not survive"
[ -f "$APPDATA/Rubrica3.dat" ] || fail "the user's second archive did not survive"
pass

finish
