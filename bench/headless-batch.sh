#!/usr/bin/env bash
# The headless batch against the outside tools, in one run on one machine:
# wall time per image and peak memory of
#   lumetra -no-ui with the heavy black-and-white example look,
#   vips copy (decode and encode only: the floor),
#   gmic with a comparable grain, vignette and black-and-white chain.
# Usage: bench/headless-batch.sh [COUNT]   (needs libvips-tools and time; gmic
# when installed)
# LUMETRA_PROGRAM names another build of the program (default build/app/lumetra);
# LUMETRA_BASELINE names an earlier build to time in the same run, whose
# results must be the same files (differing ones are kept, named at the end).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
count="${1:-20}"
program="${LUMETRA_PROGRAM:-$root/build/app/lumetra}"
look="$root/examples/looks/high-contrast-bw.f1s"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/examples/make-sample-scene.sh" "$work/scene.jpg"
convert "$work/scene.jpg" -resize 6000x4000\! -attenuate 0.6 +noise Gaussian -quality 92 "$work/in-0.jpg"
for i in $(seq 1 $((count - 1))); do cp "$work/in-0.jpg" "$work/in-$i.jpg"; done
rm "$work/scene.jpg"
# The sources, named once: the tools write their results next to them, and a
# later tool must not pick those up as further inputs.
inputs=()
for i in $(seq 0 $((count - 1))); do inputs+=("$work/in-$i.jpg"); done

measure() { # label, command...
  local label="$1"; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1
  read -r seconds kilobytes < "$work/time"
  awk -v l="$label" -v s="$seconds" -v k="$kilobytes" -v n="$count" \
    'BEGIN { printf "%-10s %7.2f s/image  peak %6.0f MB\n", l, s / n, k / 1024 }'
}

if [ -n "${LUMETRA_BASELINE:-}" ]; then
  measure baseline "$LUMETRA_BASELINE" -no-ui -s:"$look" "${inputs[@]}"
  for f in "${inputs[@]}"; do mv "${f%.jpg}-Lumetra.jpg" "${f%.jpg}-baseline.jpg"; done
fi
measure lumetra "$program" -no-ui -s:"$look" "${inputs[@]}"
if [ -n "${LUMETRA_BASELINE:-}" ]; then
  # Differing results are kept, with the input, for a look at which program
  # and which pixels: the batch promises the same file for the same
  # photograph and look.
  kept=""
  for f in "${inputs[@]}"; do
    if ! cmp -s "${f%.jpg}-baseline.jpg" "${f%.jpg}-Lumetra.jpg"; then
      [ -n "$kept" ] || kept="$(mktemp -d "${TMPDIR:-/tmp}/batch-differences.XXXXXX")"
      cp "$f" "${f%.jpg}-baseline.jpg" "${f%.jpg}-Lumetra.jpg" "$kept/"
      pixels="$(compare -metric AE "${f%.jpg}-baseline.jpg" "${f%.jpg}-Lumetra.jpg" null: 2>&1 || true)"
      echo "$(basename "$f"): the results differ (${pixels} pixels)"
    fi
  done
  [ -z "$kept" ] || echo "the differing results and their input are kept in $kept"
fi
measure vips bash -c 'for f in "$@"; do vips copy "$f" "${f%.jpg}-vips.jpg[Q=95]"; done' vips "${inputs[@]}"
if command -v gmic > /dev/null; then
  measure gmic bash -c 'for f in "$@"; do gmic "$f" -luminance -adjust_colors 0,45 \
    -noise 8,0 -vignette 60,70,95 -sharpen 40 -o "${f%.jpg}-gmic.jpg,95"; done' gmic "${inputs[@]}"
else
  echo "gmic       not installed"
fi
