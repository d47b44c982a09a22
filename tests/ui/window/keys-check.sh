#!/usr/bin/env bash
# Runs the program's window on real-looking photographs under Xvfb with real
# key and pointer events and takes screenshots: decimals typed into the
# Exposure box are taken (a comma as the point) and change the preview; a
# click on a tone-curve point that moves nothing sends nothing, and Delete
# removes the point without asking about the photographs; period on the
# preview steps to the next look; Return at the unsaved-changes question
# keeps the window; Delete on the grid asks, and Return there keeps the
# photographs; a decimal typed into Contrast is rounded; typing at a greyed
# number box steps no look; a number typed past a box's end, in each kind of
# box, is committed as that end; an entry with a refused key ("1e9") is
# refused whole, and full-width digits ("５０") are typed as digits; "-0" is
# typed where 0 is a real box's bottom; an entry typed over a refused key is
# taken, and the keys after a refused first key make no number of their own.
# Usage: keys-check.sh LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh"

if [[ "${1:-}" != --inside ]]; then
  lumetra="${1:?usage: keys-check.sh LUMETRA OUTPUT_FOLDER}"
  out="${2:?}"
  need_tools Xvfb xdotool import compare convert
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos" "$out/home"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all"/photo-0[1-4].jpg "$out/photos/"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1200x24" "$0" --inside "$lumetra" "$out"
fi

lumetra="$2"; out="$3"
export QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="lumetra.window.debug=true"
private_session
log_lines=30

field() { sed -E "s/.* $1=([^ ]*).*/\1/" <<< "$2"; }
click() { xdotool mousemove "${1%,*}" "${1#*,}" click 1; }
lines() { grep -c -E "$1" "$out/run.log" || true; }
pixels_between() {
  local n
  n="$(compare -metric AE "$out/$1" "$out/$2" null: 2>&1 || true)"
  n="${n%% *}"
  echo "${n%.*}"
}
differs() { (( $(pixels_between "$1" "$2") > $3 )) || fail "$1 and $2 differ in only $(pixels_between "$1" "$2") pixels"; }
# The id of a visible window named exactly $1, empty when there is none.
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true; }
wait_visible() {
  local id deadline=$((SECONDS + 20))
  while (( SECONDS < deadline )); do
    id="$(visible "$1")"
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window '$1' came up"
}
wait_gone() {
  local deadline=$((SECONDS + 10))
  while (( SECONDS < deadline )); do
    [[ -z "$(visible "$1")" ]] && return 0
    sleep 0.1
  done
  fail "the window '$1' stayed"
}
# Types $1 into the focused field, replacing its text, and presses Return.
type_number() { xdotool key --delay 60 ctrl+a; xdotool type --delay 80 -- "$1"; xdotool key Return; }

: > "$out/run.log"
"$lumetra" "$out/photos" >> "$out/run.log" 2>&1 &
pid=$!
buttons="$(wait_for '^lumetra.window: buttons ')"
sections="$(wait_for '^lumetra.window: sections ')"
exposure="$(field exposure "$(wait_for '^lumetra.window: edit exposure=')")"
browser="$(wait_for '^lumetra.window: browser state=')"
wait_for '^lumetra.window: window state ' > /dev/null
wid="$(xdotool search --sync --name 'Quarrow Lumetra 6' | head -1)"
xdotool windowfocus --sync "$wid"
shot 01-start.png 2

# 1. Decimals in the Exposure box: the value and the box take them, and the
# preview brightens.
click "$exposure"
sleep 0.3
type_number 1.5
line="$(wait_for '^lumetra.window: value exposure=')"
[[ "$line" == *"value exposure=1.5 box=1.50" ]] || fail "typing 1.5 gave: $line"
shot 02-exposure-1.50.png 2
differs 01-start.png 02-exposure-1.50.png 20000
type_number 0,5
line="$(wait_for '^lumetra.window: value exposure=' 2)"
[[ "$line" == *"value exposure=0.5 box=0.50" ]] || fail "typing 0,5 gave: $line"
shot 03-exposure-0.50.png 2
differs 02-exposure-1.50.png 03-exposure-0.50.png 20000

# 1b. A decimal typed into a whole-number box is rounded: 1.5 in Contrast is
# 2 and 2,5 is 3, never the digits joined (15, 25).
contrast="$(field contrast "$(wait_for '^lumetra.window: edit contrast=')")"
click "$contrast"
type_number 1.5
line="$(wait_for '^lumetra.window: value contrast=')"
[[ "$line" == *"value contrast=2 box=2" ]] || fail "typing 1.5 into Contrast gave: $line"
shot 03a-contrast-1.5.png 1
type_number 2,5
line="$(wait_for '^lumetra.window: value contrast=' 2)"
[[ "$line" == *"value contrast=3 box=3" ]] || fail "typing 2,5 into Contrast gave: $line"
shot 03b-contrast-2,5.png 1

# 2. Period with the focus on the preview steps to the next look, the first
# of the first category once that is open (a black-and-white one): the
# preview changes.
search="$(field search "$(wait_for '^lumetra.window: presets search=')")"
# The first category's title, a row below the browser's buttons.
click "$((${search%,*} - 320)),$((${search#*,} + 29))"
shot 04-category-open.png 1
differs 03-exposure-0.50.png 04-category-open.png 500
view="$(field view "$browser")"
IFS=, read -r vx vy vw vh <<< "$view"
click "$((vx + vw / 2)),$((vy + vh / 3))"
sleep 0.5
# A loaded machine renders late: the preview settles first, and the look's
# render is waited for.
shot 05-preview-focused.png 3
looks="$(lines '^lumetra.window: new look ')"
xdotool key period
wait_for '^lumetra.window: new look ' "$((looks + 1))" > /dev/null
# The window took the look; its render may come late on a loaded machine.
for _ in $(seq 20); do
  shot 06-next-look.png 0.6
  (( $(pixels_between 05-preview-focused.png 06-next-look.png) > 20000 )) && break
done
differs 05-preview-focused.png 06-next-look.png 20000

# 3. The tone curve: a click on empty space adds a point (one text); a click
# on that point without moving sends nothing; Delete then removes it and
# asks nothing about the photographs.
# The look is black and white: its film mode moved the sections, and the
# Tone Curve section shows the grey curve.
sections="$(wait_for '^lumetra.window: pane sections ')"
click "$(tr '|' '\n' <<< "${sections#*sections }" | sed -n 's/^Tone_Curve=//p')"
canvas="$(field canvas "$(wait_for '^lumetra.window: curve canvas=')")"
point="$((${canvas%,*} + 92)),$((${canvas#*,} + 92))"
texts="$(lines '^lumetra.window: value CErg=')"
# The look's curve has a point at (0.25, 0.21): a click on it sends nothing.
click "$((${canvas%,*} + 46)),$((${canvas#*,} + 145))"
sleep 0.8
(( $(lines '^lumetra.window: value CErg=') == texts )) ||
  fail "a click on the look's point sent: $(grep '^lumetra.window: value CErg=' "$out/run.log" | tail -1)"
click "$point"
shot 07-curve-point-added.png 0.8
(( $(lines '^lumetra.window: value CErg=') == texts + 1 )) || fail "adding a point sent no curve"
added="$(grep '^lumetra.window: value CErg=' "$out/run.log" | tail -1)"
click "$point"
sleep 0.8
(( $(lines '^lumetra.window: value CErg=') == texts + 1 )) ||
  fail "a click on the point sent: $(grep '^lumetra.window: value CErg=' "$out/run.log" | tail -1)"
shot 08-curve-point-selected.png 0.5
xdotool key Delete
sleep 1
[[ -z "$(visible 'Remove Selected')" ]] || fail "Delete on the curve asked about the photographs"
(( $(lines '^lumetra.window: value CErg=') == texts + 2 )) || fail "Delete sent no curve"
removed="$(grep '^lumetra.window: value CErg=' "$out/run.log" | tail -1)"
[[ "$removed" != "$added" ]] || fail "Delete left the curve as it was: $removed"
(( $(lines '^lumetra.window: images left [0-3]$') == 0 )) || fail "a photograph went"
shot 09-curve-point-deleted.png 0.5
differs 08-curve-point-selected.png 09-curve-point-deleted.png 50

# 4. Return at the unsaved-changes question keeps working.
xdotool windowfocus --sync "$wid"
xdotool key ctrl+q
box="$(wait_visible Lumetra)"
shot 10-unsaved-question.png 0.5
xdotool windowfocus --sync "$box"
xdotool key Return
wait_gone Lumetra
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "Return at the unsaved-changes question ended the program"
[[ -n "$(visible 'Quarrow Lumetra 6.*')" ]] || fail "the window went"
shot 11-still-working.png 0.5

# 5. Delete on the grid asks; its default keeps the photographs on Return;
# the question's Yes removes the selected one.
click "$(field grid "$buttons")"
browser="$(wait_for '^lumetra.window: browser state=0 ' 1)"
current="$(field current "$browser")"
[[ "$current" != - ]] || fail "no current thumbnail in the grid: $browser"
click "$current"
sleep 0.5
xdotool key Delete
box="$(wait_visible 'Remove Selected')"
shot 12-remove-question.png 0.5
xdotool windowfocus --sync "$box"
xdotool key Return
wait_gone 'Remove Selected'
sleep 0.5
(( $(lines '^lumetra.window: images left [0-3]$') == 0 )) || fail "Return at the question removed a photograph"
xdotool windowfocus --sync "$wid"
xdotool key Delete
box="$(wait_visible 'Remove Selected')"
xdotool windowfocus --sync "$box"
xdotool key Tab Return
left="$(wait_for '^lumetra.window: images left [0-3]$')"
[[ "$left" == *"images left 3" ]] || fail "Yes at the question: $left"
shot 13-one-removed.png 1

# 6. Sharpen Amount 0 greys the Radius box, which takes no focus: "2.5" and
# a comma typed after a click on it were meant for the box and step no look.
xdotool windowfocus --sync "$wid"
# The open Color and Tone Curve sections fold away, so that Focus is on the
# screen.
for title in Tone_Curve Color; do
  sections="$(grep -E '^lumetra.window: (pane )?sections ' "$out/run.log" | tail -1)"
  panes="$(lines '^lumetra.window: pane sections ')"
  click "$(tr '|' '\n' <<< "${sections#*sections }" | sed -n "s/^$title=//p")"
  wait_for '^lumetra.window: pane sections ' "$((panes + 1))" > /dev/null
done
sections="$(grep -E '^lumetra.window: (pane )?sections ' "$out/run.log" | tail -1)"
radii="$(lines '^lumetra.window: edit sharpen-radius=')"
click "$(tr '|' '\n' <<< "${sections#*sections }" | sed -n 's/^Focus=//p')"
radius="$(wait_for '^lumetra.window: edit sharpen-radius=' "$((radii + 1))")"
amount="$(field sharpen-amount "$(grep '^lumetra.window: edit sharpen-amount=' "$out/run.log" | tail -1)")"
if [[ "$radius" != *"enabled=0" ]]; then
  radii="$(lines '^lumetra.window: edit sharpen-radius=')"
  click "$amount"
  type_number 0
  radius="$(wait_for '^lumetra.window: edit sharpen-radius=' "$((radii + 1))")"
fi
[[ "$radius" == *"enabled=0" ]] || fail "Sharpen Amount 0 left the Radius box taking input: $radius"
radius="$(field sharpen-radius "$radius")"
[[ "$radius" != - ]] || fail "the Radius box is not on the screen"
xdotool mousemove "${radius%,*}" "${radius#*,}"
shot 14-greyed-radius.png 1
looks="$(lines '^lumetra.window: new look ')"
xdotool click 1
xdotool type --delay 80 '2.5'
xdotool key comma
shot 15-typed-at-greyed-radius.png 1
# The Amount box's commit comes after those keys: once it is logged they
# have all been handled.
amounts="$(lines '^lumetra.window: value sharpen-amount=')"
click "$amount"
type_number 7
wait_for '^lumetra.window: value sharpen-amount=7 ' "$((amounts + 1))" > /dev/null
(( $(lines '^lumetra.window: new look ') == looks )) ||
  fail "typing at the greyed box applied a look: $(grep '^lumetra.window: new look ' "$out/run.log" | tail -1)"
wait_for '^lumetra.window: edit sharpen-radius=[0-9]+,[0-9]+ enabled=1' > /dev/null
shot 16-amount-7.png 1

# 7. A number typed past a box's end is committed as that end, in every kind
# of box: whole -100..100 (Contrast), whole from 0 (Blur Opacity), whole
# from 1 (Vignette Distortion Size), real from 0 (Sharpen Amount) and real
# from 1 (Sharpen Radius). No key on the way is refused for the number it
# makes, so "-150" is never -15 nor 150; a real box alone refuses a digit
# above its top, and an entry that lost a key is refused whole: "150" there
# leaves the box at its last value, not at 15.00. An exponent is refused in
# both kinds ("1e9" is not 19), and full-width digits are the number they
# write.
# Clicks the box named $1, plays the xdotool steps after $2 ("key ctrl+a",
# "type 1e"), presses Return and checks the committed value and text ($2).
enters() {
  local box="$1" want="$2" at n line step
  shift 2
  at="$(field "$box" "$(grep "^lumetra.window: edit $box=" "$out/run.log" | tail -1)")"
  [[ "$at" != - ]] || fail "the $box box is not on the screen"
  n="$(lines "^lumetra.window: value $box=")"
  click "$at"
  for step in "$@"; do
    case "$step" in
      "type "*) xdotool type --delay 80 -- "${step#type }" ;;
      "key "*) xdotool key --delay 60 "${step#key }" ;;
    esac
  done
  xdotool key Return
  line="$(wait_for "^lumetra.window: value $box=" "$((n + 1))")"
  [[ "$line" == *"value $box=$want" ]] || fail "entering $* into $box gave: $line (expected $want)"
}
# Types $2 into the box named $1, replacing its text, and checks the
# committed value and text.
commits() { enters "$1" "$3" "key ctrl+a" "type $2"; }
commits contrast -150 "-100 box=-100"
commits contrast -50 "-50 box=-50"
commits contrast 150 "100 box=100"
commits contrast 1e9 "100 box=100"
commits contrast -1e9 "100 box=100"
commits contrast '５０' "50 box=50"
commits blur-opacity 40 "40 box=40"
commits blur-opacity -150 "0 box=0"
commits blur-opacity 150 "100 box=100"
commits blur-opacity -50 "0 box=0"
enabled="$(lines '^lumetra.window: edit sharpen-radius=[0-9]+,[0-9]+ enabled=1')"
commits sharpen-amount -150 "0 box=0.00"
commits sharpen-amount 150 "0 box=0.00"
commits sharpen-amount 15 "15 box=15.00"
commits sharpen-amount 1e9 "15 box=15.00"
commits sharpen-amount '２０' "20 box=20.00"
# Amount 0 greyed the Radius box; 15 gives it back.
wait_for '^lumetra.window: edit sharpen-radius=[0-9]+,[0-9]+ enabled=1' "$((enabled + 1))" > /dev/null
commits sharpen-radius -150 "1 box=1.00"
commits sharpen-radius 150 "1 box=1.00"
commits sharpen-radius 2 "2 box=2.00"
commits sharpen-radius -50 "1 box=1.00"
commits sharpen-amount -50 "0 box=0.00"
# A minus before 0 is typed where 0 is the bottom (it was refused, and the
# entry with it).
commits sharpen-amount 15 "15 box=15.00"
commits sharpen-amount -0 "0 box=0.00"
shot 17-typed-past-the-ends.png 1
# The Vignette section, in place of Focus.
for title in Focus Vignette; do
  sections="$(grep -E '^lumetra.window: (pane )?sections ' "$out/run.log" | tail -1)"
  panes="$(lines '^lumetra.window: pane sections ')"
  click "$(tr '|' '\n' <<< "${sections#*sections }" | sed -n "s/^$title=//p")"
  wait_for '^lumetra.window: pane sections ' "$((panes + 1))" > /dev/null
done
# The Lump Size box takes input once the vignette has an amount.
enabled="$(lines '^lumetra.window: edit distortion-size=[0-9]+,[0-9]+ enabled=1')"
commits vignette-amount -150 "-100 box=-100"
wait_for '^lumetra.window: edit distortion-size=[0-9]+,[0-9]+ enabled=1' "$((enabled + 1))" > /dev/null
commits distortion-size -150 "1 box=1"
commits distortion-size 150 "100 box=100"
commits distortion-size -50 "1 box=1"
shot 18-distortion-size.png 1

# 8. A refused key holds the entry back only while its place is in the
# text: "1e" then Ctrl+A and "5" is 5, "12e" then Shift+Left and "3" is 13,
# and a paste over "1e" is what was pasted. A refused first key is followed
# by the keys after it, which never make a number of their own: "x50" in
# Contrast, "7.5", "50" and "8.25" in Exposure (-3..3) give back the last
# value, not 50, 0.50, 0.00 or 0.25.
commits contrast 20 "20 box=20"
enters contrast "5 box=5" "key ctrl+a" "type 1e" "key ctrl+a" "type 5"
enters contrast "13 box=13" "key ctrl+a" "type 12e" "key shift+Left" "type 3"
commits contrast x50 "13 box=13"
# The clipboard gets "7" from the box itself.
enters contrast "7 box=7" "key ctrl+a" "type 7" "key ctrl+a" "key ctrl+c" "key ctrl+a" "type 1e" "key ctrl+a" \
  "key ctrl+v"
shot 19-contrast-retyped.png 1
commits exposure 1.25 "1.25 box=1.25"
commits exposure 7.5 "1.25 box=1.25"
commits exposure 50 "1.25 box=1.25"
commits exposure 8.25 "1.25 box=1.25"
enters exposure "2 box=2.00" "key ctrl+a" "type 1e" "key ctrl+a" "type 2"
enters exposure "1.3 box=1.30" "key ctrl+a" "type 1.2e" "key shift+Left" "type 3"
shot 20-exposure-retyped.png 1

# The photograph with the edits went; the program ends.
xdotool windowfocus --sync "$wid"
quit
echo "keys check passed; screenshots in $out"
