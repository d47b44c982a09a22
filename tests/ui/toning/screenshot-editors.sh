#!/usr/bin/env bash
# Shows the tone-curve, split-toning and regions editors under Xvfb, takes a
# screenshot, then drags ink 1 to the left end of the ramp with real
# pointer events and checks that the last position (0) came before the one
# undo step of the release.
#   screenshot-editors.sh <ui_editors_demo> <out.png>
set -euo pipefail
demo="$1"
out="$2"
source "$(dirname "$0")/../../support/xvfb-demo.sh"
on_xvfb 800x720x24 "$0" "$@"
start_demo "$demo" '^ready ' "the editors"
import -window root "$out"

read -r _ hx hy left _ < <(grep '^ready ' "$log")
start=$(wc -l <"$log")
xdotool mousemove "$hx" "$hy" mousedown 1
end=$(( left > 30 ? left - 30 : 0 ))
for ((x = hx; x >= end; x -= 7)); do
  xdotool mousemove "$x" "$hy"
done
xdotool mouseup 1
sleep 0.5
stop_demo

events="$(tail -n +"$((start + 1))" "$log")"
last_two="$(echo "$events" | tail -n 2)"
if [ "$last_two" != "$(printf 'ValueChanged BW1p 0\nAddUndoStep')" ] \
   || [ "$(echo "$events" | grep -c '^AddUndoStep$')" != 1 ] \
   || [ "$(echo "$events" | grep -vc '^ValueChanged BW1p \|^AddUndoStep$')" != 0 ]; then
  echo "the drag sent:" >&2
  echo "$events" >&2
  exit 1
fi
colours=$(identify -format '%k' "$out")
[ "$colours" -gt 200 ] || { echo "$out shows only $colours colours" >&2; exit 1; }
echo "ink 1 dragged to 0 before its undo step; screenshot $out"
