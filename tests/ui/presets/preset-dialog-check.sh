#!/usr/bin/env bash
# Runs the program on a photograph under Xvfb with real keys and clicks and
# takes screenshots: leaving a hovered look in the preset browser gives the
# control pane back as it was; Ctrl+S opens the preset edit dialog ("Preset Name:",
# "My Presets" proposed as a new category); an empty name and the category
# "Recently Used" are refused inside the dialog, which stays open with what
# was typed; the saved look lands in the user presets under its category.
# Then a user preset without a category on disk and two starts: the first
# writes the manifest, the second reads it and no setting document. Last, an
# edit, a black-and-white look hovered and the pointer resting on a
# category header: Ctrl+S saves the edit, not the hovered look; a click on
# a look's star marks it a favourite and applies nothing.
# Usage: preset-dialog-check.sh LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh"

if [[ "${1:-}" != --inside ]]; then
  lumetra="${1:?usage: preset-dialog-check.sh LUMETRA OUTPUT_FOLDER}"
  out="${2:?}"
  need_tools Xvfb xdotool import convert compare xmllint
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos" "$out/home"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all/photo-01.jpg" "$out/photos/"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1200x24" "$0" --inside "$lumetra" "$out"
fi

lumetra="$2"; out="$3"
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="lumetra.window.debug=true;lumetra.presets.dialog.debug=true;lumetra.library.presets.debug=true;lumetra.presets.hover.debug=true"
private_session

log_lines=30 shot_wait=1
field() { sed -E "s/.* $1=([^ ]*).*/\1/" <<< "$2"; }
click() { xdotool mousemove "${1%,*}" "${1#*,}" click 1; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
# The window a title names, once the X server shows it: the program reports a
# dialog before the server has mapped it, which takes seconds under the
# sanitizers.
shown_window() {
  local id deadline=$((SECONDS + 30))
  while (( SECONDS < deadline )); do
    id="$(visible "$1")"
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
}
# Answers the message box on top (OK is its default button).
dismiss_box() {
  local box deadline=$((SECONDS + 20))
  while (( SECONDS < deadline )); do
    box="$(visible '^Lumetra$')"
    if [[ -n "$box" ]]; then
      xdotool windowfocus --sync "$box"; xdotool key Return; sleep 0.5; return 0
    fi
    sleep 0.1
  done
  fail "no message box came up"
}
# Walks the pointer down the browser's first column until the browser says
# that the look under it is $1, and prints that row's y. The browser's line
# names the place of the pointer that showed the look, so a line that comes
# late on a loaded machine is credited to its own row, not the next.
find_look() {
  local y row=""
  pointed() {
    grep -E "^lumetra.presets.hover: pointer 123,[0-9]+ over .*$1" "$out/run.log" | head -1 |
      sed -E 's/.*pointer 123,([0-9]+) over.*/\1/'
  }
  for ((y = 120; y < 1100; y += 24)); do
    xdotool mousemove 123 "$y"
    sleep 0.1
    row="$(pointed "$1")"
    [[ -n "$row" ]] && { echo "$row"; return 0; }
  done
  for ((deadline = SECONDS + 20; SECONDS < deadline; )); do
    row="$(pointed "$1")"
    [[ -n "$row" ]] && { echo "$row"; return 0; }
    sleep 0.2
  done
  return 0
}
# Waits for the COUNT-th line ($2) matching $1 since the mark $3 (a line
# count taken before the action).
wait_after() {
  local pattern="$1" mark="$2" deadline=$((SECONDS + 60))
  while (( SECONDS < deadline )); do
    tail -n +"$((mark + 1))" "$out/run.log" | grep -q -E "$pattern" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}
mark() { wc -l < "$out/run.log"; }
start() {
  : > "$out/run.log"
  "$lumetra" "$@" >> "$out/run.log" 2>&1 &
  pid=$!
  wait_for '^lumetra.window: window state ' > /dev/null
  wid="$(xdotool search --sync --name 'Quarrow Lumetra 6' | head -1)"
  xdotool windowfocus --sync "$wid"
}

# 1. Hovering "Classic Pan 400 Heavy Grain" (black and white, contrast 15,
# "Yellow Filter") shows it in the preview and the control pane; moving away
# without a click gives both back, so the pane again shows what a save writes.
start "$out/photos"
wait_for '^lumetra.window: window open with 1 images' > /dev/null
# The control pane below the navigator, without its edge to the preview.
pane() { convert "$out/$1" -crop 330x850+1262+300 +repage "$out/$2"; }
pixels_differ() {
  local n
  n="$(compare -metric AE "$out/$1" "$out/$2" null: 2>&1 || true)"
  n="${n%% *}"
  echo "${n%.*}"
}
# Screenshot $1 once the control pane in it holds still: the same in two
# shots in a row. A loaded machine repaints late; no wait is assumed.
shot_settled() {
  local name="${1%.png}" deadline=$((SECONDS + 60))
  shot "$1" 0
  pane "$1" "$name-pane-a.png"
  while (( SECONDS < deadline )); do
    sleep 0.3
    shot "$1" 0
    pane "$1" "$name-pane-b.png"
    (( $(pixels_differ "$name-pane-a.png" "$name-pane-b.png") == 0 )) && return 0
    mv "$out/$name-pane-b.png" "$out/$name-pane-a.png"
  done
  fail "the control pane in $1 never held still"
}
# Screenshot $1 until its control pane differs from the pane $2 in more
# ("more") or fewer ("fewer") than $4 pixels; fails naming the last count.
shot_until() {
  local name="$1" reference="$2" how="$3" limit="$4" n deadline=$((SECONDS + 30))
  while :; do
    shot "$name" 0
    pane "$name" "${name%.png}-pane.png"
    n="$(pixels_differ "$reference" "${name%.png}-pane.png")"
    if [[ "$how" == more ]]; then (( n > limit )) && return 0; else (( n < limit )) && return 0; fi
    (( SECONDS < deadline )) || { echo "$n"; return 1; }
    sleep 0.3
  done
}
shot_settled 00-before-hover.png
pane 00-before-hover.png 00-pane-before.png
# The browser's search narrows the list to the Classic Pan 400 looks; the
# pointer then walks down the first column until the browser says it
# previews the Heavy Grain variant (where the items stand depends on fonts
# and the theme, so no place is assumed).
search="$(wait_for '^lumetra.window: presets search=')"
click "${search##*search=}"
sleep 1
xdotool type --delay 30 'pan 400 heavy'
sleep 2
found="$(find_look 'Classic Pan 400 Heavy Grain')"
[[ -n "$found" ]] || fail "the pointer found no 'Classic Pan 400 Heavy Grain' in the preset browser"
at="$(mark)"
xdotool mousemove 700 500
wait_after '^lumetra.presets.hover: hover preview left' "$at"
at="$(mark)"
xdotool mousemove 125 $((found + 4))
wait_after '^lumetra.presets.hover: hover preview .*Classic Pan 400 Heavy Grain' "$at"
shot_until 00-hovering.png 00-pane-before.png more 2000 > /dev/null || fail "hovering the look did not change the control pane"
at="$(mark)"
xdotool mousemove 700 500
wait_after '^lumetra.presets.hover: hover preview left' "$at"
changed="$(shot_until 00-left.png 00-pane-before.png fewer 50)" ||
  fail "after the hover the control pane differs from before in $changed pixels"
click 331,59 # closes and clears the search
sleep 1
xdotool mousemove 700 500

# 2. Ctrl+S on the photograph: the edit dialog, as the user first sees it.
xdotool key ctrl+s
shown="$(wait_for "^lumetra.presets.dialog: shown title='Save Preset'")"
[[ "$shown" == *"label='Preset Name:'"* ]] || fail "the dialog's name label: $shown"
[[ "$shown" == *"new='My Presets'"* ]] || fail "the dialog does not propose My Presets as a new category: $shown"
dialog="$(shown_window '^Save Preset$')"
[[ -n "$dialog" ]] || fail "no window titled Save Preset"
shot 01-save-dialog.png

# 3. An empty name is refused in the dialog, which stays open.
click "$(field nameField "$shown")"
xdotool key ctrl+a BackSpace Return
wait_for "^lumetra.presets.dialog: refused: The Name cannot be empty$" > /dev/null
shot 02-empty-name-refused.png
dismiss_box
[[ -n "$(shown_window '^Save Preset$')" ]] || fail "the dialog closed after refusing an empty name"

# 4. "Recently Used" as a new category, in any letter case, is refused too.
click "$(field nameField "$shown")"
xdotool type --delay 30 'Dusk Walk'
click "$(field newCategoryField "$shown")"
xdotool key ctrl+a
xdotool type --delay 30 'recently used'
xdotool key Return
wait_for '^lumetra.presets.dialog: refused: "Recently Used" is a protected category and cannot be used.$' > /dev/null
shot 03-protected-category-refused.png
dismiss_box
[[ -n "$(shown_window '^Save Preset$')" ]] || fail "the dialog closed after refusing the protected category"

# 5. The name typed before the refusals is still there; the proposed
# category, typed back, saves the look under it.
click "$(field newCategoryField "$shown")"
xdotool key ctrl+a
xdotool type --delay 30 'My Presets'
shot 04-before-saving.png 0.5
xdotool key Return
wait_for "^lumetra.presets.dialog: accepted name='Dusk Walk' category='My Presets'$" > /dev/null
for _ in $(seq 50); do [[ -z "$(visible '^Save Preset$')" ]] && break; sleep 0.1; done
[[ -z "$(visible '^Save Preset$')" ]] || fail "the dialog stayed open after OK"
# The library writes the look once the dialog has returned (seconds later
# under the sanitizers).
saved=
for ((deadline = SECONDS + 30; SECONDS < deadline; )); do
  saved="$(find "$HOME" -name 'My Presets__Dusk Walk.f1s' | head -1)"
  [[ -n "$saved" ]] && break
  sleep 0.2
done
[[ -n "$saved" ]] || fail "no file My Presets__Dusk Walk.f1s under the home folder"
root="$(dirname "$saved")"
# The manifest is written in the browser's display order from its scene, once
# the browser has taken in the new look (seconds later under the sanitizers):
# the look is one of the browser's items, under its category.
cat=
for ((deadline = SECONDS + 30; SECONDS < deadline; )); do
  manifest="$root/manifest.xml"
  [[ -f "$manifest" ]] || manifest="$(dirname "$root")/manifest.xml"
  if [[ -f "$manifest" ]]; then
    cat="$(xmllint --xpath "string(//s[@set='Dusk Walk']/@cat)" "$manifest" 2>/dev/null || true)"
    [[ "$cat" == "My Presets" ]] && break
  fi
  sleep 0.2
done
[[ -f "$manifest" ]] || fail "no manifest.xml beside the user presets"
[[ "$cat" == "My Presets" ]] || fail "the browser holds Dusk Walk under '$cat'"
[[ "$(xmllint --xpath "string(//s[@set='Dusk Walk']/@user)" "$manifest")" == YES ]] || fail "Dusk Walk is not a user preset"
# What the pane showed after the hover, colour film, is what was saved.
mode="$(xmllint --xpath "string(//param[@keyid='1181306191'])" "$saved")"
[[ "$mode" == 1815372646 ]] || fail "Dusk Walk was saved with the film mode $mode, not colour (l4cf)"
shot 05-saved-in-browser.png 2
quit

# 6. A user preset without a category, put there by hand (or an older
# version), then two starts: the second reads only the manifest.
sed -e 's/category="My Presets"/category=""/' "$saved" > "$root/Plain Look.f1s"
grep -q 'category=""' "$root/Plain Look.f1s" || fail "could not make the preset without a category"
sed -i -e 's/name="Dusk Walk"/name="Plain Look"/' "$root/Plain Look.f1s"
start "$out/photos"
first="$(wait_for '^lumetra.library.presets: manifest check found it ')"
sleep 1
quit
[[ "$(xmllint --xpath "string(//s[@set='Plain Look']/@cat)" "$manifest")" == "" ]] || fail "Plain Look has a category"
[[ "$(xmllint --xpath "count(//s[@set='Plain Look'])" "$manifest")" == 1 ]] || fail "the manifest does not list Plain Look"
cp "$out/run.log" "$out/run-first.log"

start "$out/photos"
# A rebuild from the folders starts no manifest check: wait for either.
second="$(wait_for '^lumetra.library.presets: (manifest check found it |library read [0-9]+ setting documents)')"
sleep 1
quit
cp "$out/run.log" "$out/run-second.log"
[[ "$second" == "lumetra.library.presets: manifest check found it valid" ]] || fail "second start: $second"
grep -E '^lumetra.library.presets: library read from manifest.xml' "$out/run-second.log" > /dev/null ||
  fail "the second start did not read the manifest"
if grep -E '^lumetra.library.presets: library read [0-9]+ (new )?setting documents' "$out/run-second.log"; then
  fail "the second start read setting documents"
fi
# 7. Cooling/Warming to its right end, then "Classic Pan 400 Heavy Grain"
# hovered and the pointer moved on to the category's header, where the
# hovered look stays on screen. Ctrl+S ends that preview: the dialog
# proposes, and the document holds, the edit in colour; the photograph keeps
# it after OK.
start "$out/photos"
wait_for '^lumetra.window: window open with 1 images' > /dev/null
buttons="$(wait_for '^lumetra.window: presets search=')"
read -r sx sy sw sh <<< "$(grep -m1 'slider warmth=' "$out/run.log" | sed -E 's/.*warmth=([0-9]+),([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/')"
sleep 2
at="$(mark)"
xdotool mousemove "$((sx + sw - 3))" "$((sy + sh / 2))" click 1
wait_after '^lumetra.window: value warmth=' "$at"
xdotool mousemove 700 500
shot_settled 06-edited.png
pane 06-edited.png 06-pane-edited.png
click "${buttons##*search=}"
sleep 1
xdotool type --delay 30 'pan 400 heavy'
sleep 2
found="$(find_look 'Classic Pan 400 Heavy Grain')"
[[ -n "$found" ]] || fail "the pointer found no 'Classic Pan 400 Heavy Grain' in the preset browser"
# The walk may have gone past it: back on the look, and once it shows on to
# the header of the category, the row below the search field.
at="$(mark)"
xdotool mousemove 700 500
wait_after '^lumetra.presets.hover: hover preview left' "$at"
at="$(mark)"
xdotool mousemove 123 "$found"
wait_after '^lumetra.presets.hover: hover preview .*Classic Pan 400 Heavy Grain' "$at"
search_at="${buttons##*search=}"
xdotool mousemove 123 $((${search_at#*,} + 48))
shot_until 06-hovered-then-header.png 06-pane-edited.png more 2000 > /dev/null ||
  fail "the hovered look left the pane on the header"
last="$(grep '^lumetra.presets.hover: hover preview' "$out/run.log" | tail -1)"
[[ "$last" == *"Classic Pan 400 Heavy Grain.f1s" ]] || fail "the pointer did not rest off the looks: $last"
xdotool key ctrl+s
shown="$(wait_for "^lumetra.presets.dialog: shown title='Save Preset'" 1)"
[[ "$shown" != *"name='Classic Pan 400 Heavy Grain'"* ]] || fail "the dialog proposes the hovered look: $shown"
grep -q '^lumetra.presets.hover: hover preview ended' "$out/run.log" || fail "Ctrl+S did not end the hover preview"
[[ -n "$(shown_window '^Save Preset$')" ]] || fail "no window titled Save Preset"
shot 07-save-dialog-after-hover.png
click "$(field nameField "$shown")"
xdotool key ctrl+a
xdotool type --delay 30 'Warm Evening'
click "$(field newCategoryField "$shown")"
xdotool key ctrl+a
xdotool type --delay 30 'My Presets'
xdotool key Return
wait_for "^lumetra.presets.dialog: accepted name='Warm Evening' category='My Presets'$" > /dev/null
warm=
for ((deadline = SECONDS + 30; SECONDS < deadline; )); do
  warm="$(find "$HOME" -name 'My Presets__Warm Evening.f1s' | head -1)"
  [[ -n "$warm" ]] && break
  sleep 0.2
done
[[ -n "$warm" ]] || fail "no file My Presets__Warm Evening.f1s under the home folder"
mode="$(xmllint --xpath "string(//param[@keyid='1181306191'])" "$warm")"
[[ "$mode" == 1815372646 ]] || fail "Warm Evening was saved with the film mode $mode, not colour (l4cf)"
# 'CFwa', Cooling/Warming: the edit is in the document.
warmth="$(xmllint --xpath "string(//param[@keyid='1128691553'])" "$warm")"
[[ -n "$warmth" && "${warmth%%.*}" -gt 0 ]] || fail "Warm Evening holds Cooling/Warming '$warmth', not the edit"
xdotool mousemove 700 500
changed="$(shot_until 08-after-saving.png 06-pane-edited.png fewer 50)" ||
  fail "after saving, the control pane differs from the edit in $changed pixels"

# 8. The star of a look, which hovering its thumbnail shows: a click marks
# the look a favourite and applies nothing, so once the pointer has left the
# browser the pane is the edit's again. The saved look switched the browser
# to the user's looks: "All" shows every look again.
click 40,59
xdotool mousemove 700 500
shot 09-all-looks.png 2
xdotool mousemove 123 "$found"
shot 09-thumbnail-hovered.png 0.3
xdotool mousemove 700 500
# The star is what the hover added to the browser's column (the crop keeps
# the search row and the header out).
convert "$out/09-all-looks.png" -crop 330x1000+0+130 +repage "$out/09-column-before.png"
convert "$out/09-thumbnail-hovered.png" -crop 330x1000+0+130 +repage "$out/09-column-hovered.png"
read -r stw sth stx sty <<< "$(convert "$out/09-column-before.png" "$out/09-column-hovered.png" -compose difference \
  -composite -threshold 12% -format '%@' info: | sed -E 's/([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)/\1 \2 \3 \4/')"
(( stw > 4 && stw < 60 && sth > 4 && sth < 60 )) || fail "no star found on the hovered thumbnail (${stw}x${sth})"
xdotool mousemove 123 "$found"
sleep 0.3
xdotool mousemove $((stx + stw / 2)) $((130 + sty + sth / 2))
shot 09-star-hovered.png 0.5
hovered="$(grep '^lumetra.presets.hover: hover preview >' "$out/run.log" | tail -1 | sed 's/.*hover preview //')"
xdotool click 1
favourites=
for ((deadline = SECONDS + 20; SECONDS < deadline; )); do
  favourites="$(find "$HOME" -name Fav.dat | head -1)"
  grep -qsF "$hovered" "$favourites" && break
  sleep 0.2
done
grep -qsF "$hovered" "$favourites" || fail "the star's click did not mark $hovered a favourite ($favourites)"
shot 10-star-clicked.png 1
xdotool mousemove 700 500
changed="$(shot_until 11-after-star.png 08-after-saving-pane.png fewer 50)" ||
  fail "the star's click applied the look: the control pane differs from the edit in $changed pixels"
quit

echo "first start: $first"
echo "second start: $(grep -E '^lumetra.library.presets: ' "$out/run-second.log" | tr '\n' ';')"
echo "preset dialog check passed; screenshots in $out"
