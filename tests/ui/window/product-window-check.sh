#!/usr/bin/env bash
# Runs the program's product window on real-looking photographs under Xvfb
# with real pointer events and takes screenshots of its control pane: the
# sections stand in their fixed order; with "Show Strip Tab" the Strips
# section follows Tone Curve; the film-mode buttons switch the panels that
# depend on black-and-white or colour film.
# Usage: product-window-check.sh LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh"

# The sections after Tone Curve (and Strips), as their builders come in.
later_sections="|Vignette|Overlays|Focus|Grain|IR|Bokeh"
# The colour-only controls of those sections, in the order the log lists them.
later_colour_panels=",Sharpen_Brightness_Only,Color_Variation"

if [[ "${1:-}" != --inside ]]; then
  lumetra="${1:?usage: product-window-check.sh LUMETRA OUTPUT_FOLDER}"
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

differs() { # two screenshots differ in more than $3 pixels
  local n
  n="$(compare -metric AE "$out/$1" "$out/$2" null: 2>&1 || true)"
  n="${n%% *}"
  (( ${n%.*} > $3 )) || fail "$1 and $2 differ in only $n pixels"
}
# Section titles of a "sections" line, without positions, one line.
titles() { sed -E 's/.*sections //; s/=[^|]*//g' <<< "$1"; }
# The centre of the title of section $2 in the "sections" line $1.
title_at() { tr '|' '\n' <<< "${1#*sections }" | sed -n "s/^$2=//p"; }
field() { sed -E "s/.* $1=([^ ]*).*/\1/" <<< "$2"; }
click() { xdotool mousemove "${1%,*}" "${1#*,}" click 1; }
start() {
  : > "$out/run.log"
  "$lumetra" "$out/photos" >> "$out/run.log" 2>&1 &
  pid=$!
  sections="$(wait_for '^lumetra.window: sections ')"
  buttons="$(wait_for '^lumetra.window: film mode buttons ')"
  wait_for '^lumetra.window: window state ' > /dev/null
  wid="$(xdotool search --sync --name 'Quarrow Lumetra 6' | head -1)"
  xdotool windowfocus --sync "$wid"
}
expect_sections() {
  local want="$1" got
  got="$(titles "$2")"
  [[ "$got" == "$want" ]] || fail "sections are '$got', expected '$want'"
}

# 1. Without the setting: Basic, Color and Tone Curve, no Strips.
start
expect_sections "Basic|Color|Tone_Curve$later_sections" "$sections"
shot 01-pane.png 2
quit

# 2. With "Show Strip Tab" the Strips section stands right after Tone Curve.
{ echo "[FilterDialog]"; echo 'Lumetra\Show%20Strip%20Tab=true'; } >> "$conf"
start
expect_sections "Basic|Color|Tone_Curve|Strips$later_sections" "$sections"
shot 02-pane-with-strips.png 2
differs 01-pane.png 02-pane-with-strips.png 500

# 3. Black & White with the pointer: only its panels remain; the Tone Curve
# section opened shows the grey curve.
click "$(field bw "$buttons")"
mode="$(wait_for '^lumetra.window: film mode l4bw shows ')"
[[ "${mode##* }" == Color_Sensitivity,Gray_Tone_Curve ]] || fail "black and white shows: $mode"
after="$(wait_for '^lumetra.window: sections ' 2)"
click "$(title_at "$after" Tone_Curve)"
shot 03-black-and-white.png 2
differs 02-pane-with-strips.png 03-black-and-white.png 5000

# 4. Back to colour: the colour panels and the four-channel curve return.
# Opening Tone Curve scrolled the pane; the wheel brings its top back, where
# the film-mode buttons are where they were at the start.
xdotool mousemove "$(title_at "$sections" Basic | cut -d, -f1)" 600
for _ in $(seq 30); do xdotool click 4; done
sleep 0.5
click "$(field color "$buttons")"
mode="$(wait_for '^lumetra.window: film mode l4cf shows ')"
[[ "${mode##* }" == "Color_Saturation,Color_Tone_Curve$later_colour_panels" ]] || fail "colour shows: $mode"
shot 04-colour.png 2
differs 03-black-and-white.png 04-colour.png 5000
quit
echo "product window check passed; screenshots in $out"
