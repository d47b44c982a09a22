#!/usr/bin/env bash
# Runs the program on two photographs under Xvfb with real clicks and keys,
# each case in a fresh program, and compares what each photograph holds
# (contrast, exposure, film mode, unsaved mark) and the film strip's
# thumbnails before a look is hovered in the preset browser and after the
# pointer has left it:
# two-selected: photo-01 (A) gets Contrast 45 typed into its box, photo-02
#   (B) is clicked in the film strip and A added with Ctrl+click, a factory
#   look is hovered and the pointer moved away. Each photograph must hold
#   its own look again, A's edit and unsaved mark included, and Ctrl+Q must
#   ask about that edit.
# saved-then-hover: A in black and white saved with Ctrl+S as "Keep A",
#   then at Exposure 2.00 as "Keep B", the pointer never on the browser; B
#   clicked in the strip, "Keep A" hovered and left: B must hold its own
#   look, not A's.
# deleted-then-hover: the same with "Keep B" deleted with the browser's
#   delete button and Yes before B is clicked.
# Usage: hover-selection-check.sh LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh"
# shellcheck source=hover-check-lib.sh
source "$here/hover-check-lib.sh"

if [[ "${1:-}" != --inside ]]; then
  lumetra="${1:?usage: hover-selection-check.sh LUMETRA OUTPUT_FOLDER}"
  out="${2:?}"
  need_tools Xvfb xdotool import convert compare
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all/photo-01.jpg" "$out/all/photo-02.jpg" "$out/photos/"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1200x24" "$0" --inside "$lumetra" "$out"
fi

lumetra="$2"; out="$3"; photos="$3/photos"
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="lumetra.window.debug=true;lumetra.presets.hover.debug=true;lumetra.presets.dialog.debug=true"
log_lines=30

type_number() { xdotool key --delay 60 ctrl+a; xdotool type --delay 80 -- "$1"; xdotool key Return; }
# The absolute line number of the first line since the mark $2 matching $1.
line_of() { echo $(($2 + $(since "$2" | grep -n -m1 -E "$1" | cut -d: -f1))); }
# What a "photographs" line ($2) says of the photograph $1:
# "contrast=45,exposure=0,mode=l4cf,unsaved=1".
look_of() { sed -E "s/.*[ |]$1:([^|]*).*/\1/" <<< "$2"; }
last_photographs() { grep '^lumetra.window: photographs ' "$out/run.log" | tail -1; }

# A fresh program on the two photographs in its own session under $out;
# sets $thumbs to the line that places the film strip's thumbnails.
start_program() {
  private_session
  : > "$out/run.log"
  "$lumetra" "$photos" >> "$out/run.log" 2>&1 &
  pid=$!
  wait_for '^lumetra.window: window open with 2 images' > /dev/null
  wid="$(xdotool search --sync --name 'Quarrow Lumetra 6' | head -1)"
  xdotool windowfocus --sync "$wid"
  # The places once the window has its final size.
  wait_for '^lumetra.window: window state ' > /dev/null
  thumbs="$(wait_after '^lumetra.window: thumbnails ' "$(line_of '^lumetra.window: window state ' 0)")"
  [[ "$(wait_for '^lumetra.window: browser state=')" == *" current=$(place photo-01.jpg "$thumbs")" ]] ||
    fail "photo-01 is not the current photograph at the start"
}
# Types $2 into the number box named $1 and waits for its commit.
enter_value() {
  local m
  m="$(mark)"
  click "$(place "$1" "$(grep "^lumetra.window: edit $1=" "$out/run.log" | tail -1)")"
  type_number "$2"
  wait_after "^lumetra.window: value $1=$2 " "$m" > /dev/null
}
# Clicks photograph $1 in the film strip (with the modifier $2, if any) and
# waits until the selection is $3 with $4 current.
pick() {
  local at m
  at="$(place "$1" "$thumbs")"
  m="$(mark)"
  xdotool mousemove "${at%,*}" "${at#*,}"
  if [[ -n "$2" ]]; then xdotool keydown "$2" click 1 keyup "$2"; else xdotool click 1; fi
  wait_after "^lumetra.window: selected $3 current=$4\$" "$m" > /dev/null
}
# Walks the pointer down the browser's first column from $2 until it
# previews a look whose key matches $1; prints the browser's line.
hover_look() {
  local y m
  m="$(mark)"
  for ((y = $2; y < 600; y += 8)); do
    xdotool mousemove 123 "$y"
    sleep 0.1
    since "$m" | grep -q -E "^lumetra.presets.hover: hover preview .*$1" && break
  done
  wait_after "^lumetra.presets.hover: hover preview .*$1" "$m"
}
# Moves the pointer out of the browser; prints the photographs line that
# follows the end of the visit.
leave_browser() {
  local m
  m="$(mark)"
  xdotool mousemove 700 500
  wait_after '^lumetra.presets.hover: hover preview left' "$m" > /dev/null
  wait_after '^lumetra.window: photographs ' "$(line_of '^lumetra.presets.hover: hover preview left' "$m")"
}
# Compares each photograph's look in the photographs lines $2 (before the
# hover) and $3 (after it) for case $1.
same_looks() {
  local photo before after
  for photo in photo-01.jpg photo-02.jpg; do
    before="$(look_of "$photo" "$2")"
    after="$(look_of "$photo" "$3")"
    echo "$1: $photo before the hover $before, after it $after"
    [[ "$after" == "$before" ]] || fail "$1: $photo holds $after after the hover, not its own $before"
  done
}
# The film strip's thumbnails in screenshot $1, cut out into $1 with
# "-strip" before its ".png"; the pixels in which the strips of two
# screenshots differ.
strip() {
  local a b
  a="$(place photo-01.jpg "$thumbs")"; b="$(place photo-02.jpg "$thumbs")"
  convert "$out/$1" -crop "$((${b%,*} - ${a%,*} + 70))x80+$((${a%,*} - 35))+$((${a#*,} - 40))" +repage \
    "$out/${1%.png}-strip.png"
}
strips_differ() {
  local n
  n="$( { compare -metric AE "$out/${1%.png}-strip.png" "$out/${2%.png}-strip.png" null: 2>&1 || true; } | sed 's/ .*//')"
  echo "${n%.*}"
}
# Screenshot $1 once the film strip holds still: the same in two shots in a
# row (the thumbnails of an edit come late on a loaded machine).
shot_settled() {
  local deadline=$((SECONDS + 60))
  shot "$1"
  strip "$1"
  while :; do
    mv "$out/${1%.png}-strip.png" "$out/${1%.png}-previous-strip.png"
    shot "$1" 0.3
    strip "$1"
    (( $(strips_differ "${1%.png}-previous.png" "$1") == 0 )) && return 0
    (( SECONDS < deadline )) || fail "the film strip in $1 never held still"
  done
}
# Screenshot $2 until its film strip is that of $1 again, pixel for pixel:
# each photograph's thumbnail shows its own look; fails for case $3 naming
# the pixels that still differ after 30 s.
strip_back_to() {
  local n deadline=$((SECONDS + 30))
  while :; do
    shot "$2" 0.3
    strip "$2"
    n="$(strips_differ "$1" "$2")"
    (( n == 0 )) && break
    (( SECONDS < deadline )) || fail "$3: the film strip differs from before the hover in $n pixels"
  done
  echo "$3: the film strip is as before the hover"
}
# Ctrl+S with the pointer off the browser; the dialog is answered with the
# name $1 and Return, and the window then shows the saved look.
save_as() {
  local m shown
  m="$(mark)"
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+s
  shown="$(wait_after "^lumetra.presets.dialog: shown title='Save Preset'" "$m")"
  click "$(place nameField "$shown")"
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_after "^lumetra.presets.dialog: accepted name='$1'" "$m" > /dev/null
  wait_after "^lumetra.window: new look $1 " "$m" > /dev/null
}

# Two photographs selected, a factory look hovered and left.
(
  out="$out/two-selected"
  rm -rf "$out"; mkdir -p "$out"
  start_program
  enter_value contrast 45
  pick photo-02.jpg "" photo-02.jpg photo-02.jpg
  pick photo-01.jpg ctrl photo-02.jpg,photo-01.jpg photo-02.jpg
  before="$(last_photographs)"
  [[ "$(look_of photo-01.jpg "$before")" == contrast=45,*,unsaved=1 ]] || fail "A holds no unsaved edit: $before"
  xdotool mousemove 700 500
  shot_settled 00-before.png
  # The first category of all the looks opens; the pointer walks down onto
  # one of its looks.
  click 60,87
  hovered="$(hover_look '>' 100)"
  echo "two-selected: ${hovered#*: }"
  shot 01-hovered.png
  after="$(leave_browser)"
  same_looks two-selected "$before" "$after"
  strip_back_to 00-before.png 02-left.png two-selected
  quit_asked two-selected 03-asked.png
  echo "two-selected: Ctrl+Q asks about A's edit"
  quit
)

# A look saved with Ctrl+S, a second one saved (and deleted with $2), then
# the first hovered on the other photograph.
saved_then_hover() {
  local name="$1" delete="$2" m box
  out="$out/$name"
  rm -rf "$out"; mkdir -p "$out"
  start_program
  m="$(mark)"
  click "$(place bw "$(grep '^lumetra.window: film mode buttons ' "$out/run.log" | tail -1)")"
  wait_after '^lumetra.window: film mode l4bw ' "$m" > /dev/null
  save_as "Keep A"
  enter_value exposure 2
  save_as "Keep B"
  if [[ -n "$delete" ]]; then
    m="$(mark)"
    click "$(place delete "$(grep '^lumetra.window: presets delete=' "$out/run.log" | tail -1)")"
    box="$(wait_after '^lumetra.window: dialog Lumetra ' "$m")"
    shot 00-delete-question.png 0.5
    click "$(place Yes "$box")"
    for ((deadline = SECONDS + 30; SECONDS < deadline; )); do
      [[ -z "$(find "$HOME" -name '*Keep B.f1s')" ]] && break
      sleep 0.2
    done
    [[ -z "$(find "$HOME" -name '*Keep B.f1s')" ]] || fail "$name: Yes left Keep B on disk"
  fi
  pick photo-02.jpg "" photo-02.jpg photo-02.jpg
  before="$(last_photographs)"
  [[ "$(look_of photo-01.jpg "$before")" == *exposure=2,mode=l4bw,* ]] || fail "$name: A holds no saved look: $before"
  xdotool mousemove 700 500
  shot_settled 01-before.png
  hovered="$(hover_look 'Keep A' 90)"
  echo "$name: ${hovered#*: }"
  shot 02-hovered.png
  after="$(leave_browser)"
  same_looks "$name" "$before" "$after"
  strip_back_to 01-before.png 03-left.png "$name"
  quit
}
(saved_then_hover saved-then-hover "")
(saved_then_hover deleted-then-hover yes)
echo "PASS"
