#!/usr/bin/env bash
# Makes 30 photographs for the browser checks from the sample scene: sizes
# from 900 to 3000 pixels, landscape and portrait, with hue, brightness and
# crop varied so that neighbouring thumbnails differ.
# Usage: make-browser-photos.sh OUTPUT_FOLDER
set -euo pipefail
out="${1:?usage: make-browser-photos.sh OUTPUT_FOLDER}"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$here/../../../examples/make-sample-scene.sh" "$tmp/scene.jpg"
for i in $(seq 1 30); do
  n=$(printf '%02d' "$i")
  width=$(( 900 + (i * 70) % 2100 ))
  hue=$(( 60 + (i * 37) % 90 ))
  bright=$(( 85 + (i * 13) % 30 ))
  crop=$(( (i * 150) % 900 ))
  args=(-crop "2100x1400+${crop}+$(( crop / 2 ))" +repage -modulate "${bright},100,${hue}")
  # Every third photograph is upright.
  if (( i % 3 == 0 )); then args+=(-rotate 90); fi
  # The first is a known landscape size so the fitted check has round numbers.
  if (( i == 1 )); then width=1500; fi
  convert "$tmp/scene.jpg" "${args[@]}" -resize "${width}x${width}" -quality 92 "$out/photo-$n.jpg"
done
