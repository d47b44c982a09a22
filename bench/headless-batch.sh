#!/usr/bin/env bash
# The headless batch against the outside tools, in one run on one machine:
# wall time per image and peak memory of
#   lumetra -no-ui with the heavy black-and-white example look,
#   vips copy (decode and encode only: the floor),
#   gmic with a comparable grain, vignette and black-and-white chain.
# Usage: bench/headless-batch.sh [COUNT]   (needs libvips-tools, gmic, time)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
count="${1:-20}"
program="$root/build/app/lumetra"
look="$root/examples/looks/high-contrast-bw.f1s"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/examples/make-sample-scene.sh" "$work/scene.jpg"
convert "$work/scene.jpg" -resize 6000x4000\! -attenuate 0.6 +noise Gaussian -quality 92 "$work/in-0.jpg"
for i in $(seq 1 $((count - 1))); do cp "$work/in-0.jpg" "$work/in-$i.jpg"; done
rm "$work/scene.jpg"

measure() { # label, command...
  local label="$1"; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1
  read -r seconds kilobytes < "$work/time"
  awk -v l="$label" -v s="$seconds" -v k="$kilobytes" -v n="$count" \
    'BEGIN { printf "%-10s %7.2f s/image  peak %6.0f MB\n", l, s / n, k / 1024 }'
}

measure lumetra "$program" -no-ui -s:"$look" "$work"/in-*.jpg
measure vips bash -c 'for f in "$0"/in-*.jpg; do vips copy "$f" "${f%.jpg}-vips.jpg[Q=95]"; done' "$work"
measure gmic bash -c 'for f in "$0"/in-*.jpg; do gmic "$f" -luminance -adjust_colors 0,45 \
  -noise 8,0 -vignette 60,70,95 -sharpen 40 -o "${f%.jpg}-gmic.jpg,95"; done' "$work"
