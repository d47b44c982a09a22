#!/usr/bin/env bash
# Runs the program on a photograph under Xvfb with real clicks: a user look
# is hovered in the preset browser, its context menu opened with the right
# button and answered with the mouse on a point over its thumbnail, then
# the box that follows too: Delete, then Yes in the question; Export, then
# Cancel in the folder chooser. The pointer ends outside the browser while
# the box holds the input, so the browser's view hears of no leave: the
# photograph must still get its own look back (contrast 0, not the hovered
# look's 45), and the control pane must show it as before the hover. And
# a look only hovered: after the pointer left the browser Ctrl+Z has no step
# to go back to and Ctrl+Q quits with status 0 and no question; the same
# look clicked is an edit that Ctrl+Q asks about and Ctrl+Z takes back.
# Usage: preset-menu-check.sh LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh"
# shellcheck source=hover-check-lib.sh
source "$here/hover-check-lib.sh"

if [[ "${1:-}" != --inside ]]; then
  lumetra="${1:?usage: preset-menu-check.sh LUMETRA OUTPUT_FOLDER}"
  out="${2:?}"
  need_tools Xvfb xdotool import convert compare
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all/photo-01.jpg" "$out/photos/"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1200x24" "$0" --inside "$lumetra" "$out"
fi

lumetra="$2"; out="$3"; photos="$3/photos"
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="lumetra.window.debug=true;lumetra.presets.hover.debug=true"
log_lines=30

# The contrast of the look the window shows last.
contrast() { { grep '^lumetra.window: new look ' "$out/run.log" || true; } | tail -1 | sed -E 's/.* contrast=([^ ]*).*/\1/'; }

# A fresh program on the photograph in its own session under $out, with a
# user look of contrast 45 in black and white (the photograph's own look has
# contrast 0), the browser showing the "User" view with its one category
# open.
start_program() {
  private_session
  user="$XDG_DATA_HOME/Quarrow/Lumetra 6/Lumetra"
  mkdir -p "$user"
  sed 's/name="High-Contrast Black and White" category="Examples"/name="Test J" category="Mine"/' \
    "$here/../../../examples/looks/high-contrast-bw.f1s" > "$user/Mine__Test J.f1s"
  : > "$out/run.log"
  "$lumetra" "$photos" >> "$out/run.log" 2>&1 &
  pid=$!
  wait_for '^lumetra.window: window open with 1 images' > /dev/null
  wid="$(xdotool search --sync --name 'Quarrow Lumetra 6' | head -1)"
  xdotool windowfocus --sync "$wid"
  sleep 1.5 # the window settles its final size
  click 287,59
  sleep 0.5
  click 60,87
  sleep 0.8
}
# Walks the pointer down the browser's column until it previews Test J.
hover_test_j() {
  local y m
  m="$(mark)"
  for ((y = 100; y < 300; y += 8)); do
    xdotool mousemove 123 "$y"
    sleep 0.1
    since "$m" | grep -q 'hover preview .*Test J' && break
  done
  wait_after 'new look Test J contrast=45' "$m" > /dev/null
}

# One fresh program per case: ENTRY in the look's menu, then BUTTON in the
# box it brings up (its title matching TITLE).
run_case() {
  local name="$1" entry="$2" title="$3" button="$4" m menu at box before
  out_case="$out/$name"
  rm -rf "$out_case"; mkdir -p "$out_case"
  (
    out="$out_case"
    start_program
    before="$(contrast)"
    xdotool mousemove 700 500
    shot 00-before.png 0.8
    hover_test_j
    shot 01-hovered.png 0.5
    m="$(mark)"
    xdotool click 3
    menu="$(wait_after '^lumetra.window: menu ' "$m")"
    at="$(place "$entry" "$menu")"
    shot 02-menu.png 0.3
    # The entry's left part, which lies over the thumbnail.
    m="$(mark)"
    xdotool mousemove 150 "${at#*,}" click 1
    box="$(wait_after "^lumetra.window: dialog $title " "$m")"
    shot 03-box.png 0.8
    m="$(mark)"
    click "$(place "$button" "$box")"
    sleep 1.5
    xdotool mousemove 700 500
    sleep 1
    shot 04-after.png 0.3
    echo "$name: photograph's contrast before the hover ${before:-0}, while hovering 45, after $button $(contrast)"
    [[ "$(contrast)" == 0 ]] || fail "$name: the photograph keeps the hovered look (contrast $(contrast))"
    # The control pane shows the photograph's own look again.
    convert "$out/00-before.png" -crop 330x850+1262+300 +repage "$out/00-pane.png"
    convert "$out/04-after.png" -crop 330x850+1262+300 +repage "$out/04-pane.png"
    n="$( { compare -metric AE "$out/00-pane.png" "$out/04-pane.png" null: 2>&1 || true; } | sed 's/ .*//')"
    echo "$name: the control pane differs from before the hover in $n pixels"
    (( ${n%.*} < 50 )) || fail "$name: the control pane differs from before the hover in $n pixels"
    quit
  )
}

# The control pane of screenshot $1 against that of $2: the pixels that differ.
pane_change() {
  convert "$out/$1" -crop 330x850+1262+300 +repage "$out/${1%.png}-pane.png"
  convert "$out/$2" -crop 330x850+1262+300 +repage "$out/${2%.png}-pane.png"
  n="$( { compare -metric AE "$out/${1%.png}-pane.png" "$out/${2%.png}-pane.png" null: 2>&1 || true; } | sed 's/ .*//')"
  echo "${n%.*}"
}
# A look hovered and the pointer moved out of the browser: the photograph
# shows its own look again, and nothing was edited, so neither Ctrl+Z (there
# is no step to go back to) nor Ctrl+Q has anything to do with the visit.
(
  out="$out/hover-quit"
  rm -rf "$out"; mkdir -p "$out"
  start_program
  xdotool mousemove 700 500
  shot 00-before.png 0.8
  hover_test_j
  shot 01-hovered.png 0.5
  m="$(mark)"
  xdotool mousemove 700 500
  wait_after 'hover preview left' "$m" > /dev/null
  shot 02-left.png 0.8
  [[ "$(contrast)" == 0 ]] || fail "hover-quit: the photograph keeps the hovered look (contrast $(contrast))"
  n="$(pane_change 02-left.png 00-before.png)"
  echo "hover-quit: after the visit the control pane differs from before in $n pixels"
  (( n < 50 )) || fail "hover-quit: after the visit the control pane differs from before in $n pixels"
  xdotool key ctrl+z
  shot 03-undone.png 0.8
  n="$(pane_change 03-undone.png 00-before.png)"
  echo "hover-quit: after Ctrl+Z the control pane differs from before in $n pixels"
  (( n < 50 )) || fail "hover-quit: Ctrl+Z after the visit changed the control pane in $n pixels"
  quit_unasked hover-quit
  echo "hover-quit: Ctrl+Q quit with status 0 and no question"
)

# The same look clicked while hovered is an edit: it stays when the pointer
# leaves, Ctrl+Q asks about it, and Ctrl+Z gives the photograph's own look
# back.
(
  out="$out/click-quit"
  rm -rf "$out"; mkdir -p "$out"
  start_program
  xdotool mousemove 700 500
  shot 00-before.png 0.8
  hover_test_j
  m="$(mark)"
  xdotool click 1
  wait_after 'new look Test J contrast=45' "$m" > /dev/null
  m="$(mark)"
  xdotool mousemove 700 500
  wait_after 'hover preview left' "$m" > /dev/null
  shot 01-clicked-left.png 0.8
  [[ "$(contrast)" == 45 ]] || fail "click-quit: the clicked look did not stay (contrast $(contrast))"
  n="$(pane_change 01-clicked-left.png 00-before.png)"
  (( n > 2000 )) || fail "click-quit: the clicked look left the control pane as before ($n pixels differ)"
  quit_asked click-quit 02-asked.png
  echo "click-quit: Ctrl+Q asks about the clicked look"
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+z
  shot 03-undone.png 0.8
  n="$(pane_change 03-undone.png 00-before.png)"
  echo "click-quit: after Ctrl+Z the control pane differs from before in $n pixels"
  (( n < 50 )) || fail "click-quit: Ctrl+Z did not give the photograph's own look back ($n pixels differ)"
  quit
)

run_case delete-yes Delete Lumetra Yes
run_case export-cancel Export Choose_Folder Cancel
echo "PASS"
