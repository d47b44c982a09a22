#!/usr/bin/env bash
# Makes the 128 x 128 picture shown for images that cannot be read: a grey
# field with a red cross. Run by hand when the picture is to change.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 128x128 xc:'#5a5a5a' -stroke '#c03030' -strokewidth 8 \
  -draw 'line 34,34 94,94' -draw 'line 94,34 34,94' \
  -define png:exclude-chunks=date,time -strip PNG24:error_corrupt.png
