#!/usr/bin/env bash
# A person opens the hidden conversion window, turns a directory listing into
# the third archive, and finds a converted name from the main window.
source "$(dirname "$0")/lib.sh"

printf '%s\r\n' 'Bianchi Luca,Via Roma 5,Lecce,0832-123' \
  '"Verdi, Anna v.Garibaldi 3",Piazza Dante 1,Lecce,0832 55-66' \
  'Neri Paolò,"Corso Italia, 7",Surbo,347-1' >"$WORK/elenco.txt"   # UTF-8, as most editors write it

start_display
start_program

# Ctrl and Alt held while the mouse button goes up over "Cognome e nome:".
xdotool mousemove $((WX + 100)) $((WY + MENU + 72))
xdotool keydown ctrl keydown alt click 1 keyup alt keyup ctrl
wait_window "Conversione Elenco Telefonico"
read -r CX CY CW CH < <(geometry "$FOUND")
point_at "$FOUND"
xdotool mousemove $((CX + 135)) $((CY + 137)) click 1
type_text "elenco.txt"
xdotool mousemove $((CX + 135)) $((CY + 177)) click 1
type_text "Rubrica3.dat"
xdotool mousemove $((CX + 323)) $((CY + 98)) click 1
type_text "73100"
xdotool mousemove $((CX + 72)) $((CY + 38)) click 1          # "Avvia conversione"
wait_until size_is "$WORK/Rubrica3.dat" 489 || fail "Rubrica3.dat does not hold three records"
second="$(dd if="$WORK/Rubrica3.dat" bs=1 skip=163 count=84 2>/dev/null)"
want="$(printf 'VERDI, ANNA%14sVIA GARIBALDI 3%10s73100LECCE%10sLE0832 5566%3s' '' '' '' '')"
[ "$second" = "$want" ] || fail "second record: '$second'"
third="$(dd if="$WORK/Rubrica3.dat" bs=1 skip=326 count=25 2>/dev/null | od -An -tx1 | tr -d ' \n')"
[ "$third" = "4e4552492050414f4cd2$(printf '20%.0s' $(seq 15))" ] || fail "third name, in Windows-1252: $third"
xdotool mousemove $((CX + 324)) $((CY + 150)) click 1        # "Esci"
wait_gone "Conversione Elenco Telefonico"

# File > Rubrica Tre, then find the converted name.
xdotool mousemove $((WX + 14)) $((WY + MENU / 2)) click 1
sleep 0.5
keys Down Down Down Return
sleep 0.3
xdotool search --onlyvisible --name '^Attenzione$' >/dev/null 2>&1 && fail "the converted archive was not found"
search_for "verdi"
wait_until shown_is "VERDI, ANNA" || fail "name field shows '$shown'"

echo "1 passed, 0 failed"
