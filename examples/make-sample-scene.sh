#!/usr/bin/env bash
# Makes the sample photograph of the quick start: smooth gradients (tone
# curves, banding), saturated and skin-like colour patches (colour filters,
# toning) and fine detail (grain, sharpening), 3000 x 2000 pixels.
# Usage: make-sample-scene.sh OUTPUT.jpg|OUTPUT.tif
set -euo pipefail
out="${1:?usage: make-sample-scene.sh OUTPUT}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

convert -size 3000x700 gradient:'#f4e6c8-#1b2a44' "$tmp/sky.png"
convert -size 3000x600 -define gradient:direction=east gradient:black-white "$tmp/ramp.png"
convert -size 250x350 xc:'#c0392b' xc:'#e67e22' xc:'#f1c40f' xc:'#27ae60' xc:'#2980b9' xc:'#8e44ad' \
  xc:'#e0ac8c' xc:'#c68863' xc:'#8d5524' xc:'#ffffff' xc:'#808080' xc:'#000000' +append "$tmp/patches.png"
convert -size 3000x350 pattern:checkerboard -scale 3000x350 "$tmp/detail.png"
convert "$tmp/sky.png" "$tmp/ramp.png" "$tmp/patches.png" "$tmp/detail.png" -append \
  -resize 3000x2000\! -quality 95 "$out"
