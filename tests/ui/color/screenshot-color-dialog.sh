#!/usr/bin/env bash
# Shows the colour dialog without and with the ink fields under Xvfb and
# takes a screenshot of each form. The form with inks is wider by its three
# ink columns and at least as tall (K sits in the gap row); each shows more
# than a few colours (the field, the strip and the swatch).
#   screenshot-color-dialog.sh <ui_color_dialog_demo> <out-folder>
set -euo pipefail
demo="$1"
out="$2"
source "$(dirname "$0")/../../support/xvfb-demo.sh"
on_xvfb 1000x900x24 "$0" "$@"
mkdir -p "$out"
start_demo "$demo" '^ready ' "the colour dialogs"
read -r _ x1 y1 w1 h1 x2 y2 w2 h2 < <(grep '^ready ' "$log")
import -window root -crop "${w1}x${h1}+${x1}+${y1}" +repage "$out/color-dialog.png"
import -window root -crop "${w2}x${h2}+${x2}+${y2}" +repage "$out/color-dialog-inks.png"
stop_demo
((w2 > w1 + 60)) || { echo "the form with inks is not wider: $w1 and $w2" >&2; exit 1; }
((h2 >= h1)) || { echo "the form with inks is lower: $h1 and $h2" >&2; exit 1; }
for shot in "$out/color-dialog.png" "$out/color-dialog-inks.png"; do
  colours=$(identify -format '%k' "$shot")
  [ "$colours" -gt 200 ] || { echo "$shot shows only $colours colours" >&2; exit 1; }
done
echo "screenshots $out/color-dialog.png and $out/color-dialog-inks.png"
