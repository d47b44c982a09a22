#!/usr/bin/env bash
# Runs the test window on 30 photographs and a file that is no photograph
# under Xvfb with real mouse events and screenshots: the first image opens
# fitted, a double click goes to the grid, where the broken file's tooltip
# says why it cannot be read, and one on a thumbnail back to its preview, and
# a look applied through
# the parameter-change path reaches the preview, whose pixels must equal the
# photograph scaled to the preview size and then rendered with the look.
# Usage: window-check.sh BROWSER_WINDOW LUMETRA OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh" # for need_tools; this check keeps its own log helpers

if [[ "${1:-}" != --inside ]]; then
  win="${1:?usage: window-check.sh BROWSER_WINDOW LUMETRA OUTPUT_FOLDER}"
  lumetra="${2:?}"
  out="${3:?}"
  need_tools Xvfb xdotool import compare convert identify
  rm -rf "$out"
  mkdir -p "$out/photos"
  "$here/make-browser-photos.sh" "$out/photos"
  printf 'not a photograph' > "$out/photos/photo-05b.jpg"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1000x24" "$0" --inside "$win" "$lumetra" "$out"
fi

win="$2"; lumetra="$3"; out="$4"
# A home of the run's own: the window and the program keep their preferences
# and user folder there, not in the home of whoever runs the tests.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_DATA_HOME="$out/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
look="${LOOK:-$here/../../../examples/looks/warm-colour-film.f1s}"
status="$out/status.txt"
: > "$status"
export QT_QPA_PLATFORM=xcb
"$win" "$out/photos" "$look" "$status" > "$out/window.log" 2>&1 &
pid=$!
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true' EXIT

fail() {
  { echo "FAIL: $*"; echo "--- status"; grep -v '^state 2$' "$status"; echo "--- log"; tail -20 "$out/window.log"; } >&2
  exit 1
}

# Waits until the status file has a line matching the pattern after line
# number $2 (default 0) and prints it.
wait_for() {
  local pattern="$1" after="${2:-0}" line deadline=$((SECONDS + 180))
  while (( SECONDS < deadline )); do
    line="$(tail -n +"$((after + 1))" "$status" | grep -m1 -E "$pattern" || true)"
    if [[ -n "$line" ]]; then echo "$line"; return 0; fi
    kill -0 "$pid" 2>/dev/null || fail "the window ended while waiting for '$pattern'"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}
lines() { wc -l < "$status"; }
field() { sed -E "s/.* $1=([^ ]*).*/\1/" <<< "$2"; }
shot() { sleep 0.4; import -window root "$out/$1"; }

# 1. The first image opens fitted.
wait_for '^rendered ' > /dev/null
sleep 1.5 # the window settles its final size; the preview follows
first="$(grep '^rendered ' "$status" | tail -1)"
read -r _ _ x y w h pw ph scale _ <<< "$first"
[[ "$(field fit "$first")" == 1 ]] || fail "the first preview is not fitted: $first"
[[ "$(field path "$first")" == */photo-01.jpg ]] || fail "the first preview is not photo-01: $first"
view="$(field view "$first")"; vw="${view%x*}"; vh="${view#*x}"
expected="$(awk -v w="$vw" -v h="$vh" 'BEGIN { s = 1; a = (w - 20) / 1500; b = (h - 25) / 1000;
  if (a < s) s = a; if (b < s) s = b; printf "%.6f", s }')"
[[ "$scale" == "$expected" ]] || fail "fit scale $scale, expected $expected"
shot 01-first-image-fitted.png

# 2. A double click on the preview goes to the grid.
n="$(lines)"
xdotool mousemove "$((x + pw / 2))" "$((y + ph / 2))" click --repeat 2 --delay 60 1
wait_for '^state 0' "$n" > /dev/null
thumb="$(wait_for '^thumb 4 ' "$n")"
read -r _ _ tx ty fifth <<< "$thumb"
name="$(basename "$fifth")"
sleep 1.5 # the thumbnails render
shot 02-grid.png

# 2b. Resting the pointer on the broken file's cell: its tooltip names the
#     reason instead of the size of the stand-in picture.
broken="$(wait_for '^thumb [0-9]+ .*/photo-05b\.jpg$' "$n")"
read -r _ _ bx by _ <<< "$broken"
n="$(lines)"
xdotool mousemove "$((bx + 4))" "$((by + 4))"
sleep 0.3
xdotool mousemove "$bx" "$by"
tip="$(wait_for '^tooltip ' "$n")"
[[ "$tip" == 'tooltip photo-05b.jpg\nCannot be read: header unreadable' ]] || fail "broken file's tooltip: $tip"
shot 02b-broken-file-tooltip.png
xdotool mousemove 5 5

# 3. A double click on the fifth thumbnail opens its preview.
n="$(lines)"
xdotool mousemove "$tx" "$ty" click --repeat 2 --delay 60 1
wait_for '^state 2' "$n" > /dev/null
again="$(wait_for "^rendered .*$name" "$n")"
read -r _ _ x y w h pw ph scale _ <<< "$again"
[[ "$(field fit "$again")" == 1 ]] || fail "the reopened preview is not fitted: $again"
shot 03-preview-of-fifth.png
convert "$out/03-preview-of-fifth.png" -crop "${pw}x${ph}+${x}+${y}" +repage "$out/before-look.png"

# 4. The look, sent value by value through the parameter-change path,
#    reaches the preview.
button="$(field button "$again")"
n="$(lines)"
xdotool mousemove "${button%,*}" "${button#*,}" click 1
wait_for '^look-applied' "$n" > /dev/null
after="$(wait_for "^rendered .*$name" "$n")"
read -r _ _ x y w h pw ph scale _ <<< "$after"
shot 04-preview-with-look.png
convert "$out/04-preview-with-look.png" -crop "${pw}x${ph}+${x}+${y}" +repage "$out/preview.png"

# The reference: the photograph first scaled to the preview's size, then
# rendered with the same look by the headless program (sRGB display).
convert "$fifth" -filter Triangle -resize "${pw}x${ph}!" -compress none "$out/reference-source.tif"
"$lumetra" -no-ui "-s:$look" "$out/reference-source.tif" > "$out/headless.log" 2>&1 || fail "headless render failed"
convert "$out/reference-source-Lumetra.tif" "$out/reference.png"

# compare exits 1 when the images differ at all; the figure is what counts.
rmse() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'; }
changed="$(rmse "$out/before-look.png" "$out/preview.png")"
match="$(rmse "$out/reference.png" "$out/preview.png")"
unchanged="$(rmse "$out/reference.png" "$out/before-look.png")"
echo "preview ${pw}x${ph} at ${x},${y}: look changed it by RMSE $changed;" \
     "reference vs preview RMSE $match, vs the preview before the look $unchanged"
# Within about 2.5 levels of 255, and the reference is clearly closer to the
# new preview than to the one without the look.
awk -v m="$match" 'BEGIN { exit !(m < 0.01) }' || fail "the preview differs from the reference (RMSE $match)"
awk -v m="$match" -v u="$unchanged" 'BEGIN { exit !(u > 2 * m) }' ||
  fail "the reference is not closer to the new preview ($match) than to the old one ($unchanged)"
# SIGTERM quits the window program normally; any other status than 0 (a
# sanitizer's report among them) fails the check.
kill "$pid"
code=0
wait "$pid" || code=$?
pid=
(( code == 0 )) || fail "the window program ended with status $code"
echo "PASS"
