#!/usr/bin/env bash
# Feeds the factory build's texture check a folder of textures drawn here
# with ImageMagick, some of them empty: a black dust picture with its black
# thumbnail, a border whose opacity has no window (and so a thumbnail of one
# opacity), and a light leak whose picture is sound but whose thumbnail is
# blank. The check must name exactly those images and fail; without them it
# must pass.
#   empty-texture-check.sh SOURCE_ROOT
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v convert >/dev/null || { echo "FAIL: convert is missing (scripts/install-deps.sh)"; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }
t="$work/Textures"
mkdir -p "$t"
size=600x400

# Light on black, as the overlay textures are, with a thumbnail from it.
overlay() { convert -size $size xc:black "${@:2}" -quality 92 "$t/$1_rgb.jpg"; }
thumb_of() { convert "$t/$1_rgb.jpg" -alpha set -resize 100x100 -background none -gravity center -extent 100x100 "PNG32:$t/$1_thumb.png"; }
# A border: its colour, its opacity (white the frame) and the thumbnail of both.
border() {
  convert -size $size xc:'#f2efe6' -quality 92 "$t/$1_rgb.jpg"
  convert -size $size xc:white "${@:2}" -quality 95 "$t/$1_alpha.jpg"
  convert "$t/$1_rgb.jpg" "$t/$1_alpha.jpg" -alpha off -compose CopyOpacity -composite -resize 100x100 \
    -background none -gravity center -extent 100x100 "PNG32:$t/$1_thumb.png"
}

overlay specks -fill white -draw "circle 100,100 104,104" -draw "circle 420,250 423,253" -draw "circle 300,60 302,62"
thumb_of specks
overlay blackdust
thumb_of blackdust
border frame -fill black -draw "rectangle 40,40 560,360"
border nowindow
overlay leak -fill '#ff9a2e' -draw "circle 0,0 0,220" -blur 0x30
convert -size 100x100 xc:none "PNG32:$t/leak_thumb.png"

status=0
found="$(python3 "$root/factory/texture_check.py" "$t" 2>&1)" || status=$?
echo "$found"
((status == 1)) || fail "the check ended with $status, not 1, for a folder holding empty textures"
expected="$t/blackdust_rgb.jpg
$t/blackdust_thumb.png
$t/leak_thumb.png
$t/nowindow_alpha.jpg
$t/nowindow_thumb.png"
named="$(sed -E 's/ is empty: it holds one flat tone \(standard deviation [0-9.]+\)$//' <<< "$found")"
[[ "$named" == "$expected" ]] || fail "the check named other images than the empty ones"

rm "$t"/blackdust_* "$t"/nowindow_* "$t"/leak_*
found="$(python3 "$root/factory/texture_check.py" "$t" 2>&1)" || fail "the check refused sound textures: $found"
[[ -z "$found" ]] || fail "the check said something of sound textures: $found"
echo "PASS: the empty images named, the sound ones let through"
