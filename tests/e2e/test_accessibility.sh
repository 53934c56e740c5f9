#!/usr/bin/env bash
# A screen reader's view of the real program under X, through AT-SPI: the
# status bar's parts, the fields named by their captions, the list window
# handing a name over with Enter, the conversion window from the menu.
# Runs inside a session bus of its own with the accessibility bus on it.
if [ -z "${RUBRICA_A11Y_SESSION:-}" ]; then
  exec env RUBRICA_A11Y_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
CHECK="/usr/bin/python3 $(dirname "$0")/atspi_check.py"

# Two records: ROSSI MARIO and VERDI LUCA.
record() { printf '%-25s%-25s73100%41sTF%65s' "$1" "$2" '' ''; }
{ record "ROSSI MARIO" "VIA ROMA 12"; record "VERDI LUCA" "VIA PO 3"; } >"$WORK/Rubrica.dat"

start_display
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
PIDS+=($!)
sleep 1
# The bridge speaks even when no screen reader has asked for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program

$CHECK status 0 "Buon lavoro da Gruppo Rubrica, GR-Soft!" || fail "greeting not read"
$CHECK status 1 "Rubrica" || fail "archive name not read"
$CHECK fields "Rubrica Clienti e Fornitori" "Cognome e nome:" "Indirizzo e numero civico:" "C.A.P.:" \
  "Città:" "Prov.:" "Telefono:" "Telefax/Cellulare:" "Indirizzo E-mail:" "Indirizzo Internet del Sito Web:" \
  "Elenco nominativi" || fail "main window fields"

# The hint under the mouse is read as it changes.
xdotool mousemove $((WX + 133)) $((WY + MENU + 26)); sleep 0.3
xdotool mousemove $((WX + 134)) $((WY + MENU + 27))
$CHECK status 0 "Cerca nell'archivio il record specificato" || fail "hint not read"

# The phone-application item is a check item that tells its state; ticked,
# the hint of "Chiama" says which way it dials.
PHONE="Chiama con l'applicazione telefono"
$CHECK checkitem "$PHONE" unchecked || fail "the phone item is not an unticked check item"
$CHECK toggle "$PHONE" || fail "the phone item could not be ticked"
$CHECK checkitem "$PHONE" checked || fail "the ticked phone item does not say so"
wait_until grep -q 'ChiamaConApplicazioneTelefono=1' "$WORK/Opzioni.ini" || fail "the tick was not kept"
xdotool mousemove $((WX + 228)) $((WY + MENU + 183)); sleep 0.3
xdotool mousemove $((WX + 229)) $((WY + MENU + 184))
$CHECK status 0 "Chiama: con l'applicazione telefono" || fail "the hint of Chiama does not say how it dials"
$CHECK toggle "$PHONE" && $CHECK checkitem "$PHONE" unchecked || fail "the phone item could not be unticked"

# The "File" menu opened by the mouse (with no window manager the window is
# never active, so Alt+F cannot reach it); then the keyboard: right to
# "Strumenti", its items.
strumenti() {
  xdotool mousemove $((WX + 14)) $((WY + MENU / 2)) click 1
  sleep 0.5
  keys Right "$@" Return
}

# Settings, checked, closed by "&Chiudi".
strumenti
wait_window "Modem e Intestazione stampe..."
$CHECK fields "Modem e Intestazione stampe..." "Primo rigo dell'intestazione:" "Secondo rigo dell'intestazione:" \
  "Indirizzo (Via e numero civico):" "C.A.P. " "Località" "Provincia:" "Numero di telefono:" \
  "Numero di Telefax:" "Porta:" "Comandi aggiuntivi:" || fail "settings fields"
$CHECK press "Modem e Intestazione stampe..." "Chiudi" || fail "Chiudi not pressed"
wait_gone "Modem e Intestazione stampe..."

# The conversion window from the menu, closed by its "Esci" as a screen reader presses it.
strumenti Down
wait_window "Conversione Elenco Telefonico"
$CHECK fields "Conversione Elenco Telefonico" "File da leggere" "File convertito da Scrivere" "C.A.P. Città:" ||
  fail "conversion fields"
$CHECK press "Conversione Elenco Telefonico" "Esci" || fail "Esci not pressed"
wait_gone "Conversione Elenco Telefonico"

# The list window: the second line handed over with Enter.
strumenti Down Down
wait_window "Elenco"
point_at "$FOUND"
keys Down Return
wait_gone "Elenco"
$CHECK text "Rubrica Clienti e Fornitori" "Cognome e nome:" "VERDI LUCA" || fail "the name was not handed over"

echo "1 passed, 0 failed"
