#!/usr/bin/env bash
# A person configures the modem in "Personalizza...", finds a contact, calls
# it through a serial line made by socat, hangs up, and copies the card.
source "$(dirname "$0")/lib.sh"

# A contact to call, written as the program writes records.
printf 'BIANCHI LUCA%13sVIA ROMA 5%15s73100LECCE%10sLE0832123%17sTF%65s' '' '' '' '' '' >"$WORK/Rubrica.dat"

# The modem line: the program writes to one end, we read the other.
socat pty,raw,echo=0,link="$WORK/com3" pty,raw,echo=0,link="$WORK/com3-peer" 2>"$WORK/socat.log" &
PIDS+=($!)
for _ in $(seq 50); do [ -e "$WORK/com3-peer" ] && break; sleep 0.1; done
[ -e "$WORK/com3-peer" ] || fail "socat made no line"
cat "$WORK/com3-peer" >"$WORK/line.out" &
PIDS+=($!)
export RUBRICA_COM3="$WORK/com3"

start_display
start_program
[ "$(cat "$WORK/Intest.Dat")" = "$(printf '0\r\n%.0s' $(seq 11))" ] || fail "default Intest.Dat differs"

# Strumenti > Personalizza...
xdotool mousemove $((WX + 62)) $((WY + MENU / 2)) click 1
sleep 0.5
keys Down Return
wait_window "Modem e Intestazione stampe..."
DLG="$FOUND"
read -r DX DY DW DH < <(geometry "$DLG")
xdotool mousemove $((DX + 32)) $((DY + 246)) click 1          # "Abilita l'uso del Modem"
sleep 0.3
xdotool mousemove $((DX + 224)) $((DY + 270)) click 1         # port scroll bar, right arrow: 2 -> 3
sleep 0.3
xdotool mousemove $((DX + 268)) $((DY + 320)) click 1         # "Salva ed Esci"
wait_gone "Modem e Intestazione stampe..."
expected="$(printf '0\r\n%.0s' $(seq 10); printf 'PCOM3:    \r\n')"
[ "$(cat "$WORK/Intest.Dat")" = "$expected" ] || fail "Intest.Dat after saving: $(od -c "$WORK/Intest.Dat" | tail -4)"

# Find the contact, then call it.
search_for "bia"
click_button 11
wait_window "Chiamata Telefonica"
CALL="$FOUND"
read -r CX CY CW CH < <(geometry "$CALL")
sleep 0.5
xdotool mousemove $((CX + 52)) $((CY + 78)) click 1           # "Conversazione"
sleep 0.5
xdotool mousemove $((CX + 156)) $((CY + 78)) click 1          # "Chiudi"
wait_gone "Chiamata Telefonica"
want="$(printf 'ATDP0832123;\r\r\nATH0\r\r\nATH0\r\r\n' | od -An -c | tr -s ' ')"
line_is() {
  got="$(od -An -c "$WORK/line.out" | tr -s ' ')"
  [ "$got" = "$want" ]
}
wait_until line_is || fail "the line received:$got"

# The called record is still shown.
wait_until shown_is "BIANCHI LUCA" || fail "after the call the name field shows '$shown'"

# Annulla keeps it on screen and enables "Clipboard": the card goes to the clipboard.
click_button 6
click_button 8
expected_card="$(printf 'BIANCHI LUCA\nVIA ROMA 5\n73100 LECCE LE\n\nTelefono: 0832123 - \n\nRubrica Clienti e Fornitori by gr-soft')"
card_is() {
  card="$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)"
  [ "$card" = "$expected_card" ]
}
wait_until card_is || fail "clipboard holds: $card"

echo "1 passed, 0 failed"
