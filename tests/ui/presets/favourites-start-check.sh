#!/usr/bin/env bash
# Starts the program in Japanese on a photograph under Xvfb with a fresh
# user folder, whose library is rebuilt and its favourites written before
# the window opens, while Fav.dat cannot be written: a pipe, a folder, a
# read-only file. The box that says so must stand centred over the window
# (not alone in the screen's corner before it), and after its OK, clicked
# with the mouse, the window must work: the thumbnail of a look found by
# the search shows the photograph rendered (not the grey placeholder),
# hovering it previews it on the photograph, and Ctrl+Q quits with status 0
# and no question about unsaved changes, since nothing was edited.
# Usage: favourites-start-check.sh LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh"

if [[ "${1:-}" != --inside ]]; then
  lumetra="${1:?usage: favourites-start-check.sh LUMETRA OUTPUT_FOLDER}"
  out="${2:?}"
  need_tools Xvfb xdotool import convert
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all/photo-01.jpg" "$out/photos/"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1200x24" "$0" --inside "$lumetra" "$out"
fi

lumetra="$2"; out="$3"; photos="$3/photos"
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="lumetra.window.debug=true;lumetra.presets.hover.debug=true;lumetra.presets.browser.debug=true"
log_lines=30

count() { grep -c -E "$1" "$out/run.log" || true; }
click() { xdotool mousemove "${1%,*}" "${1#*,}" click 1; }
# The centre of a window on screen, "x,y".
centre() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$((X + WIDTH / 2)),$((Y + HEIGHT / 2))"
}

# run_case NAME: a fresh program whose Fav.dat make_favourites puts in place.
run_case() {
  local name="$1" box window message at centred thumb spread n
  (
    out="$out/$name"
    mkdir -p "$out"
    private_session
    user="$XDG_DATA_HOME/Quarrow/Lumetra 6/Lumetra"
    mkdir -p "$user"
    sed 's/name="High-Contrast Black and White" category="Examples"/name="Test J" category="Mine"/' \
      "$here/../../../examples/looks/high-contrast-bw.f1s" > "$user/Mine__Test J.f1s"
    make_favourites "$user/Fav.dat"
    : > "$out/run.log"
    # Japanese by the locale alone, which need not be installed for the shell.
    LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$lumetra" "$photos" >> "$out/run.log" 2>&1 &
    pid=$!

    message="$(xdotool search --sync --onlyvisible --name '^Lumetra$' | head -1)"
    grep -q "Cannot write $user/Fav.dat" "$out/run.log" || fail "$name: the box is not about Fav.dat"
    window="$(xdotool search --onlyvisible --name '^Quarrow Lumetra 6' | head -1 || true)"
    [[ -n "$window" ]] || { shot 01-box.png 0.5; fail "$name: the box came before the window was on screen"; }
    box="$(wait_for '^lumetra.window: dialog Lumetra OK=')"
    wait_for '^lumetra.window: sections 基本=' > /dev/null
    at="$(centre "$message")"; centred="$(centre "$window")"
    echo "$name: the box's centre is $at, the window's $centred"
    # Qt centres a box by its own measure: a little above the middle.
    (( ${at%,*} - ${centred%,*} < 60 && ${centred%,*} - ${at%,*} < 60 &&
       ${at#*,} - ${centred#*,} < 60 && ${centred#*,} - ${at#*,} < 60 )) ||
      fail "$name: the box stands at $at, away from the window's centre $centred"
    shot 01-box.png 0.5
    click "$(sed -E 's/.*[ |]OK=([0-9]+,[0-9]+).*/\1/' <<< "$box")"

    # The look found by the search: its thumbnail arrives and shows the
    # photograph in black and white, not the flat grey placeholder.
    arrived='^lumetra.presets.browser: thumbnail </Mine__Test J.f1s rendered at '
    n="$(count "$arrived")"
    click "$(sed -E 's/.*search=([0-9]+,[0-9]+).*/\1/' <<< "$(wait_for '^lumetra.window: presets search=')")"
    wait_for '^lumetra.presets.browser: search field ready' > /dev/null
    xdotool type --delay 30 'Test J'
    thumb="$(wait_for "$arrived" $((n + 1)))"
    read -r x y w h <<< "$(sed -E 's/.* at ([0-9]+),([0-9]+),([0-9]+),([0-9]+)$/\1 \2 \3 \4/' <<< "$thumb")"
    # On the screen once the view has repainted: the middle of the
    # thumbnail, judged by its spread (the placeholder has none).
    while :; do
      import -window root "$out/02-thumbnail.png"
      spread="$(convert "$out/02-thumbnail.png" -crop "$((w * 3 / 5))x$((h * 3 / 5))+$((x + w / 5))+$((y + h / 5))" \
        +repage -colorspace gray -format '%[fx:standard_deviation]' info:)"
      awk -v d="$spread" 'BEGIN { exit !(d > 0.05) }' && break
      kill -0 "$pid" 2>/dev/null || fail "$name: the program ended while the thumbnail of Test J stayed flat ($spread)"
      sleep 0.2
    done
    echo "$name: the thumbnail of Test J at $x,$y (${w}x$h) has a standard deviation of $spread"

    # Hovered, the look shows on the photograph (contrast 45), and goes again.
    n="$(count 'hover preview .*Test J')"
    xdotool mousemove "$((x + w / 2))" "$((y + h / 2))"
    wait_for 'hover preview .*Test J' $((n + 1)) > /dev/null
    wait_for '^lumetra.window: new look Test J contrast=45' > /dev/null
    shot 03-hovered.png 0.5
    n="$(count 'hover preview left')"
    xdotool mousemove 700 500
    wait_for 'hover preview left' $((n + 1)) > /dev/null

    # Nothing was edited: Ctrl+Q quits without a question.
    n="$(count '^lumetra.window: dialog Lumetra ')"
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+q
    while kill -0 "$pid" 2>/dev/null; do
      if (( $(count '^lumetra.window: dialog Lumetra ') > n )); then
        shot 04-asked.png 0.5
        fail "$name: Ctrl+Q asks about unsaved changes"
      fi
      sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    pid=""
    ((status == 0)) || fail "$name: the program ended with status $status at quit"
    grep -q '^lumetra.window: exit path OK$' "$out/run.log" || fail "$name: the program did not end on OK"
    echo "$name: box over the window, thumbnail rendered, hover previewed, Ctrl+Q quit unasked"
  )
}

make_favourites() { mkfifo "$1"; }
run_case pipe
make_favourites() { mkdir -p "$1/held"; }
run_case folder
make_favourites() { echo '>/Black and White__Classic Pan 400.f1s' > "$1"; chmod 0444 "$1"; }
run_case read-only
echo "PASS"
