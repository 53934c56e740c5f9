#!/usr/bin/env bash
# A person works the real program under X: picks an archive, adds a contact,
# saves it and finds it again by its first letters.
source "$(dirname "$0")/lib.sh"

start_display
start_program
[ "$WW" = 433 ] || fail "client area width $WW, not 433"
[ "$MENU" -gt 10 ] && [ "$MENU" -lt 60 ] || fail "odd window height $WH"
[ -e "$WORK/Rubrica.dat" ] && fail "the archive file was created at start-up"

# File menu, second item: "Rubrica Due", whose file does not exist yet.
xdotool mousemove $((WX + 14)) $((WY + MENU / 2)) click 1
sleep 0.5
keys Down Down Return
answer_box "Attenzione"
[ -f "$WORK/Rubrica2.dat" ] || fail "Rubrica2.dat not created"
[ -s "$WORK/Rubrica2.dat" ] && fail "Rubrica2.dat not empty"

# Aggiungi, type the contact, Salva.
click_button 1
type_text "rossi mario"
keys Tab
type_text "via roma 12"
keys Tab
type_text "73100"
click_button 2
wait_until size_is "$WORK/Rubrica2.dat" 163 || fail "archive holds $(stat -c %s "$WORK/Rubrica2.dat") bytes, not 163"
expected="$(printf 'ROSSI MARIO%14sVIA ROMA 12%14s73100%41sTF%65s' '' '' '' '')"
[ "$(cat "$WORK/Rubrica2.dat")" = "$expected" ] || fail "record bytes differ: $(od -c "$WORK/Rubrica2.dat" | head -5)"

# Cerca with the first letters, typed in lower case.
search_for "ros"
# The name field shows the record: select it and read the selection.
wait_until shown_is "ROSSI MARIO" || fail "name field shows '$shown'"

echo "1 passed, 0 failed"
