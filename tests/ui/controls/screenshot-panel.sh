#!/usr/bin/env bash
# Shows the controls demo panel under Xvfb, takes a screenshot of the screen
# and then drags the Amount slider (integer 0..100) from 0 to 50 with real
# pointer events, checking that the slider announced each value once and
# ended the drag with one undo step.
#   screenshot-panel.sh <ui_controls_demo> <out.png>
set -euo pipefail
demo="$1"
out="$2"
source "$(dirname "$0")/../../support/xvfb-demo.sh"
on_xvfb 440x800x24 "$0" "$@"
start_demo "$demo" '^ready$' "the demo panel"
import -window root "$out"

read -r _ x0 y x1 < <(grep '^slider ' "$log")
start=$(wc -l <"$log")
xdotool mousemove "$x0" "$y"
xdotool mousedown 1
for ((x = x0; x <= x1; x++)); do
  xdotool mousemove "$x" "$y"
done
xdotool mouseup 1
sleep 0.5
stop_demo

events="$(tail -n +"$((start + 1))" "$log")"
expected="$(for v in $(seq 1 50); do echo "ValueChanged BKmb $v"; done; echo "AddUndoStep Amount")"
if [ "$events" != "$expected" ]; then
  echo "the drag announced:" >&2
  echo "$events" >&2
  exit 1
fi
# The screenshot holds the panel, not an empty screen.
colours=$(identify -format '%k' "$out")
[ "$colours" -gt 50 ] || { echo "$out shows only $colours colours" >&2; exit 1; }
echo "drag announced 50 values and one undo step; screenshot $out"
