#!/usr/bin/env bash
# Makes a photograph-like JPEG for the preset browser's render checks:
# smooth colour gradients, a sky band, large patches and a few discs, so
# that resampling filters agree closely and every look shows its colours.
# Usage: make-test-photo.sh OUT.jpg [WIDTH HEIGHT]   (default 6000 x 4000, 24 MP)
set -euo pipefail
out="$1"
w="${2:-6000}"
h="${3:-4000}"
command -v convert >/dev/null || { echo "ImageMagick 'convert' is missing (apt-get install imagemagick)" >&2; exit 1; }
convert -size "${w}x${h}" xc: \
  -sparse-color barycentric "0,0 #d89060 $w,0 #f0d070 0,$h #305080 $w,$h #60a040" \
  -fill '#ffffffa0' -draw "rectangle 0,0 $w,$((h / 6))" \
  -fill '#203040' -draw "rectangle $((w / 10)),$((h / 2)) $((w * 3 / 10)),$((h * 9 / 10))" \
  -fill '#c03030' -draw "circle $((w * 6 / 10)),$((h * 6 / 10)) $((w * 7 / 10)),$((h * 6 / 10))" \
  -fill '#e0e0e0' -draw "circle $((w * 8 / 10)),$((h * 3 / 10)) $((w * 85 / 100)),$((h * 3 / 10))" \
  -quality 92 "$out"
