# Shared steps of the end-to-end scripts: a private X display, the program
# copied alone into an empty folder, and a person's mouse and keyboard.
set -euo pipefail

PROGRAM="$1"
WORK="$(mktemp -d)"
cp "$PROGRAM" "$WORK/rubrica"
# Beside it, the modules it loads for its options, the printing and the sync.
cp "$(dirname "$PROGRAM")"/../lib/*/rubrica/rubrica_* "$WORK/"
LOG="$WORK/rubrica.log"
PIDS=()

cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "${KEEP_WORK:-0}" = 1 ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$LOG" ] && sed 's/^/  program: /' "$LOG" >&2
  command -v import >/dev/null && import -display "$DISPLAY" -window root "$WORK/failure.png" 2>/dev/null && echo "screenshot: $WORK/failure.png" >&2
  KEEP_WORK=1
  exit 1
}

start_display() {
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      PIDS+=($!)
      export DISPLAY=":$n"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    fi
  done
  fail "no X display could be started"
}

start_program() {
  (cd "$WORK" && exec env QT_QPA_PLATFORM=xcb ./rubrica >"$LOG" 2>&1) &
  PIDS+=($!)
  wait_window 'Rubrica Clienti e Fornitori'
  WIN="$FOUND"
  read -r WX WY WW WH < <(geometry "$WIN")
  MENU=$((WH - 274))   # the client area is the window less its menu bar
}

# FOUND := the id of the newest window with this exact title (waits up to
# 30 s: a loaded two-core machine can take that long to start a debug build).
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

geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Moves the pointer into a window (keyboard input follows the pointer here).
point_at() {
  local x y w h
  read -r x y w h < <(geometry "$1")
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  sleep 0.2
}

# Clicks a point of the main window's client area, in pixels.
click_client() {
  xdotool mousemove $((WX + $1)) $((WY + MENU + $2)) click 1
  sleep 0.3
}

# Retries a check for up to 10 s: the program answers a click in its own time.
wait_until() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
size_is() { [ "$(stat -c %s "$1" 2>/dev/null || echo -1)" = "$2" ]; }

# Whether the main window's name field shows this text: selected with a
# triple click, read back from the X selection.
shown_is() {
  xdotool mousemove $((WX + 100)) $((WY + MENU + 94)) click --repeat 3 1
  sleep 0.2
  shown="$(xclip -o -selection primary 2>/dev/null || true)"
  [ "$shown" = "$1" ]
}

keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.3; }

# The main window's buttons, by index: centres of their 37-pixel squares.
BUTTON_X=(21 58 95 133 170 207 244 288 326 375 412)
click_button() {
  if [ "$1" = 11 ]; then click_client 228 183; else click_client "${BUTTON_X[$1]}" 26; fi
}

# "Cerca": types the first letters into the "Trova Record" box and confirms.
search_for() {
  click_button 3
  wait_window "Trova Record"
  point_at "$FOUND"
  type_text "$1"
  keys Return
  wait_gone "Trova Record"
}

# Answers a message box with Enter once it shows.
answer_box() {
  wait_window "$1"
  point_at "$FOUND"
  keys Return
  wait_gone "$1"
}
