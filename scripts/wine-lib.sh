# Shared steps of the Windows checks under Wine (sourced): a Wine prefix of
# their own, a private X display, and a person's mouse and keyboard.
# Every step runs with the display set: a wineserver started without one
# keeps later windows from appearing, so the server is stopped between steps.

say() { echo "check-windows: $*"; }

source "$(dirname "${BASH_SOURCE[0]}")/find-wine.sh"
if [ -z "$WINE" ] || [ -z "$WINESERVER" ]; then
  say "skipped: Wine is not installed (Debian package wine64)"
  exit 0
fi
for tool in Xvfb xdotool xclip pdftotext xdpyinfo import; do
  command -v "$tool" >/dev/null || { say "$tool is needed (scripts/setup.sh installs it)"; exit 1; }
done

export WINEDEBUG=-all
# No Mono or Gecko: the first start does not offer to download them. No
# menu builder: the Start-menu entries stay in the prefix, out of the Linux
# desktop's menus.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
USER="${USER:-$(id -un)}"

PIDS=()
PASSED=0
CURRENT=""

winpath() { local p="${1//\//\\}"; echo "Z:$p"; }

stop_wine() { "$WINESERVER" -k >/dev/null 2>&1 || true; "$WINESERVER" -w >/dev/null 2>&1 || true; }

cleanup() {
  set +e
  stop_wine
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  if [ "${KEEP_WINEPREFIX:-0}" != 1 ] && [ -n "${RUN:-}" ]; then rm -rf "$RUN"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: ${CURRENT:-}: $*" >&2
  if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
    import -display "$DISPLAY" -window root "$RUN/failure.png" 2>/dev/null && echo "screenshot: $RUN/failure.png" >&2
  fi
  KEEP_WINEPREFIX=1
  exit 1
}

step() { CURRENT="$1"; say "$1"; }
pass() { PASSED=$((PASSED + 1)); say "  ok"; }
finish() { say "$PASSED passed, 0 failed"; }

new_prefix() {
  RUN="$1"
  if [ -d "$RUN" ]; then chmod -R u+w "$RUN" 2>/dev/null || true; rm -rf "$RUN"; fi
  mkdir -p "$RUN"
  export WINEPREFIX="$RUN/prefix"
}

start_display() {
  local n
  for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      PIDS+=($!)
      export DISPLAY=":$n"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    fi
  done
  fail "no X display could be started"
}

boot_prefix() {
  local start; start=$(date +%s)
  "$WINE" wineboot -i >"$RUN/wineboot.log" 2>&1 || { cat "$RUN/wineboot.log"; fail "wineboot failed"; }
  stop_wine
  # The fonts Windows keeps in its Fonts folder ("MS Sans Serif", Tahoma...):
  # Wine's own copies (Debian's fonts-wine), which Debian's Wine does not
  # otherwise offer to programs; without them every font is a Linux one.
  [ -d /usr/share/wine/fonts ] || fail "Wine's fonts are missing (Debian package fonts-wine)"
  # The 96-dpi Western ones, as a Windows with normal-size fonts has them.
  (cd /usr/share/wine/fonts && cp tahoma.ttf tahomabd.ttf marlett.ttf symbol.ttf webdings.ttf wingding.ttf \
    sserife.fon coure.fon smalle.fon vgasys.fon vgafix.fon "$WINEPREFIX/drive_c/windows/Fonts/")
  say "Wine prefix ready in $(( $(date +%s) - start )) s"
}

# FOUND := the id of the newest visible window with this exact title (waits up to 30 s).
wait_window() {
  FOUND=""
  for _ in $(seq 300); do
    FOUND="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)"
    [ -n "$FOUND" ] && return 0
    sleep 0.1
  done
  fail "no window '$1'"
}

wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' did not close"
}

wait_until() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
size_is() { [ "$(stat -c %s "$1" 2>/dev/null || echo -1)" = "$2" ]; }

geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

keys() { xdotool key --delay 80 "$@"; sleep 0.4; }
type_text() { xdotool type --delay 80 "$1"; sleep 0.4; }
# Accented text goes through the clipboard: typed under Wine, È becomes è.
paste_text() {
  printf '%s' "$1" | xclip -selection clipboard >/dev/null 2>&1
  sleep 0.3
  keys ctrl+v
}

# The main window: its client area is the X window (Wine draws no frame
# without a window manager), the menu bar on top of the designed 274 pixels.
main_window() {
  read -r WX WY WW WH < <(geometry "$1")
  MENU=$((WH - 274))
}
click_client() {
  xdotool mousemove $((WX + $1)) $((WY + MENU + $2)) click 1
  sleep 0.4
}
# The main window's buttons, by index: centres of their 37-pixel squares.
BUTTON_X=(21 58 95 133 170 207 244 288 326 375 412)
click_button() { click_client "${BUTTON_X[$1]}" 26; }

# Menu "File" > "Rubrica" (the first archive), the question about the new
# file answered, then "Aggiungi", a name, a street and a postal code typed
# (the accented letters pasted), and "Salva".
type_record() {
  main_window "$1"
  [ "$WW" = 433 ] || fail "client area width $WW, not 433"
  xdotool mousemove $((WX + 14)) $((WY + MENU / 2)) click 1
  sleep 0.6
  keys Down Return
  wait_window "Attenzione"
  keys Return
  wait_gone "Attenzione"
  click_button 1
  type_text "rossi "
  paste_text "NICOLÒ"
  keys Tab
  type_text "via "
  paste_text "CITTÀ 12"
  keys Tab
  type_text "73100"
  click_button 2
}

close_window() {
  xdotool mousemove $((WX + WW / 2)) $((WY + MENU + 250))
  keys alt+F4
  wait_gone 'Rubrica Clienti e Fornitori'
}

# With the program just started (its layout reports going to folder $2),
# pictures of the main window, the settings dialog ("Strumenti" >
# "Personalizza...") and the sync dialog ("Contatti" > "Sincronizza...") as
# $1-principale.png, $1-personalizza.png and $1-sincronizzazione.png, each
# taken once the window has written its report.
# Works the same for the Linux program on the display as for Wine's.
picture_windows() {
  local shots="$1" reports="$2" dialog
  wait_window 'Rubrica Clienti e Fornitori'
  main_window "$FOUND"
  local main="$FOUND"
  wait_until test -s "$reports/RubricaClientieFornitori.txt" || fail "the main window wrote no layout report"
  import -window "$main" "$shots-principale.png"
  # Into the status bar, so the keys go to the main window.
  click_client 200 266
  keys alt
  keys Right
  keys Return
  keys Return
  wait_window 'Modem e Intestazione stampe...'
  dialog="$FOUND"
  wait_until test -s "$reports/ModemeIntestazionestampe.txt" || fail "the settings dialog wrote no layout report"
  import -window "$dialog" "$shots-personalizza.png"
  # "Chiudi", near its bottom right corner.
  local X Y WIDTH HEIGHT
  read -r X Y WIDTH HEIGHT < <(geometry "$dialog")
  xdotool mousemove $((X + WIDTH - 70)) $((Y + HEIGHT - 22)) click 1
  wait_gone 'Modem e Intestazione stampe...'
  click_client 200 266
  keys alt+c
  keys s
  wait_window 'Sincronizzazione'
  dialog="$FOUND"
  wait_until test -s "$reports/Sincronizzazione.txt" || fail "the sync dialog wrote no layout report"
  import -window "$dialog" "$shots-sincronizzazione.png"
  keys Escape
  wait_gone 'Sincronizzazione'
}
