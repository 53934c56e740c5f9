#!/usr/bin/env bash
# "Chiama" through the phone application: a stub application registered for
# tel: addresses receives the record's number as a clean address, and no
# call dialog opens.
source "$(dirname "$0")/lib.sh"
command -v xdg-mime >/dev/null || fail "xdg-utils is not installed"

# A desktop of our own: the stub is the default for x-scheme-handler/tel.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share" XDG_CONFIG_HOME="$WORK/home/.config"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cat >"$WORK/stub-tel" <<STUB
#!/bin/sh
printf '%s' "\$1" >"$WORK/tel-received"
STUB
chmod +x "$WORK/stub-tel"
cat >"$XDG_DATA_HOME/applications/stub-tel.desktop" <<DESK
[Desktop Entry]
Type=Application
Name=Stub phone
Exec=$WORK/stub-tel %u
MimeType=x-scheme-handler/tel;
NoDisplay=true
DESK
xdg-mime default stub-tel.desktop x-scheme-handler/tel
[ "$(xdg-mime query default x-scheme-handler/tel)" = stub-tel.desktop ] || fail "stub not registered"

# One contact dialled at its telephone; a modem configured on a port that is
# no device, so the modem path would show an error.
printf '%-25s%-25s%-5s%-15s%-2s%-12s%-12sTC%-30s%-35s' "ROSSI MARIO" "VIA ROMA 1" "" "" "" "0039 0832 12" "" "" "" \
  >"$WORK/Rubrica.dat"
printf '0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\nTCOM1:    \r\n' >"$WORK/Intest.Dat"
printf 'ChiamaConApplicazioneTelefono=1\r\n' >"$WORK/Opzioni.ini"
export RUBRICA_COM1="$WORK/no-such-port"

start_display
start_program
search_for "ROSSI"
click_button 11
wait_until test -s "$WORK/tel-received" || fail "the phone application received nothing"
[ "$(cat "$WORK/tel-received")" = "tel:+39083212" ] || fail "received '$(cat "$WORK/tel-received")'"
sleep 0.5
xdotool search --onlyvisible --name '^Chiamata Telefonica$' >/dev/null 2>&1 && fail "the call dialog opened"
[ -e "$WORK/no-such-port" ] && fail "the port was written"
echo "ok"
