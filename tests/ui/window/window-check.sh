#!/usr/bin/env bash
# Runs the program's window on real-looking photographs under Xvfb with real
# key and pointer events and takes screenshots: the first start opens
# maximized with the preview, the grid, each split mode and the before view;
# an edit on a slider changes the preview; after quitting, the preferences
# hold the geometry, the screens and the split mode, and a second start
# restores them; the control pane is dark under the style sheet, and the
# preferences dialog and the about box open from their keys and menu.
# Usage: window-check.sh LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh"

if [[ "${1:-}" != --inside ]]; then
  lumetra="${1:?usage: window-check.sh LUMETRA OUTPUT_FOLDER}"
  out="${2:?}"
  need_tools Xvfb xdotool import compare convert
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos" "$out/home"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all"/photo-0[1-8].jpg "$out/photos/"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1000x24" "$0" --inside "$lumetra" "$out"
fi

lumetra="$2"; out="$3"
export QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="lumetra.window.debug=true"
private_session

# The first log line matching a pattern (the shared wait_for prints the last).
wait_for() {
  local pattern="$1" line deadline=$((SECONDS + 180))
  while (( SECONDS < deadline )); do
    line="$(grep -m1 -E "$pattern" "$out/run.log" || true)"
    if [[ -n "$line" ]]; then echo "$line"; return 0; fi
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}
field() { sed -E "s/.* $1=([^ ]*).*/\1/" <<< "$2"; }
# How many pixels two screenshots differ in.
pixels_between() {
  local n
  n="$(compare -metric AE "$out/$1" "$out/$2" null: 2>&1 || true)"
  n="${n%% *}"
  echo "${n%.*}"
}
# Takes screenshot $2 until it differs from $1 in more than $3 pixels: a
# loaded machine repaints late. Fails after ten tries.
shot_differing() {
  local n
  for _ in $(seq 10); do
    shot "$2" 0.6
    n="$(pixels_between "$1" "$2")"
    ((n > $3)) && return 0
  done
  fail "$1 and $2 differ in only $n pixels"
}
differs() { # two screenshots differ in more than $3 pixels
  local n
  n="$(pixels_between "$1" "$2")"
  ((n > $3)) || fail "$1 and $2 differ in only $n pixels"
}
start() {
  : > "$out/run.log"
  "$lumetra" "$out/photos" >> "$out/run.log" 2>&1 &
  pid=$!
  wait_for '^lumetra.window: buttons ' > /dev/null
  state="$(wait_for '^lumetra.window: window state ')"
  wid="$(xdotool search --sync --name 'Quarrow Lumetra 6' | head -1)"
  xdotool windowfocus --sync "$wid"
}
# A quit by the user ends the program with status 0; anything else (a
# sanitizer's report among them) fails the check.
ended() {
  local status=0
  wait "$1" || status=$?
  (( status == 0 )) || fail "the program ended with status $status"
}
click() { xdotool mousemove "${1%,*}" "${1#*,}" click 1; }

# 1. The first start: maximized, titled, with the first photograph's preview.
start
buttons="$(grep -m1 'buttons ' "$out/run.log")"
[[ "$(field maximized "$state")" == 1 ]] || fail "not maximized on first start: $state"
[[ "$(field size "$state")" == 1600x1000 ]] || fail "does not fill the screen: $state"
[[ "$(field title "$state")" == Quarrow* ]] || fail "wrong title: $state"
[[ "$(field exit "$buttons")" == - ]] || fail "the standalone program shows Exit: $buttons"
shot 01-first-start-preview.png 2

# 2. The grid, and back to the preview of the current image.
click "$(field grid "$buttons")"
shot 02-grid.png 2
differs 01-first-start-preview.png 02-grid.png 20000
xdotool key ctrl+alt+0
shot 03-preview-again.png 2

# 3. An edit with the pointer: Cooling/Warming to its right end.
read -r sx sy sw sh <<< "$(grep -m1 'slider warmth=' "$out/run.log" | sed -E 's/.*warmth=([0-9]+),([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/')"
xdotool mousemove "$((sx + sw - 3))" "$((sy + sh / 2))" click 1
shot 04-warmed.png 2
differs 03-preview-again.png 04-warmed.png 20000

# 4. Before/after: the original while Space is held.
xdotool keydown space
shot_differing 04-warmed.png 05-before.png 20000
xdotool keyup space
shot_differing 05-before.png 06-after.png 20000

# 5. Each split mode from the split button's menu (menu order).
names=(none before-after-left-right after-before-left-right before-after-top-bottom after-before-top-bottom)
for i in 1 2 3 4 0 4; do
  click "$(field split "$buttons")"
  sleep 0.4
  xdotool key --delay 80 $(for _ in $(seq 0 "$i"); do printf 'Down '; done) Return
  shot "07-split-$i-${names[$i]}.png" 1.5
done
for i in 1 2 3 4; do differs 07-split-0-none.png "07-split-$i-${names[$i]}.png" 5000; done

# 6. Quit. Without saving, the edit is asked about: Return keeps working,
# "Discard Changes" (the button after it) throws the edit away.
xdotool key ctrl+q
sleep 1
shot 08-unsaved-question.png 0.5
box="$(xdotool search --onlyvisible --name '^Lumetra$' | head -1)"
[[ -n "$box" ]] || fail "no unsaved-changes question"
xdotool windowfocus --sync "$box"
xdotool key Return
sleep 1
kill -0 "$pid" 2>/dev/null || fail "Return at the unsaved-changes question ended the program"
xdotool windowfocus --sync "$wid"
xdotool key ctrl+q
sleep 1
box="$(xdotool search --onlyvisible --name '^Lumetra$' | head -1)"
[[ -n "$box" ]] || fail "no unsaved-changes question the second time"
xdotool windowfocus --sync "$box"
xdotool key Tab Return
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
ended "$pid"
pid=""
grep -q '^screens=' "$conf" || fail "no screens stored"
grep -q '^geometry=' "$conf" || fail "no geometry stored"
grep -q '^Lumetra\\split%20mode=3$' "$conf" || fail "split mode 3 not stored: $(grep split "$conf")"

# 7. The second start restores geometry and split mode.
start
[[ "$(field split "$state")" == 3 ]] || fail "split mode not restored: $state"
[[ "$(field size "$state")" == 1600x1000 && "$(field pos "$state")" == 0,0 ]] || fail "geometry not restored: $state"
shot 09-second-start.png 2
# The style sheet darkens the whole control pane: 150 pixels above the
# OK button lies the empty column below the sections.
read -r okx oky <<< "$(field ok "$buttons" | tr , ' ')"
grey="$(convert "$out/09-second-start.png" -crop "1x1+$okx+$((oky - 150))" -colorspace Gray -format '%[fx:int(255*p{0,0})]' info:)"
(( grey < 64 )) || fail "the control pane is light below its sections (grey $grey)"

# 8. Preferences (Ctrl+,) and the about box from the Help menu; a click
# closes the about box.
xdotool key ctrl+comma
sleep 1.5
[[ "$(xdotool getwindowfocus getwindowname)" == Preferences ]] || fail "no preferences dialog"
shot 10-preferences.png 0.3
xdotool key Escape
sleep 0.8
xdotool windowfocus --sync "$wid"
xdotool key alt+h
sleep 0.6
xdotool key Down Return
shot 11-about.png 1.5
visible="$(xdotool search --onlyvisible --name '.*' | wc -l)"
xdotool mousemove 800 500 click 1
sleep 0.8
(( "$(xdotool search --onlyvisible --name '.*' | wc -l)" == visible - 1 )) || fail "the about box did not close on a click"
differs 09-second-start.png 11-about.png 20000

xdotool windowfocus --sync "$wid"
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the second start did not quit"
ended "$pid"
pid=""
echo "window check passed; screenshots in $out"
