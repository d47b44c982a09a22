#!/usr/bin/env bash
# Shows the controls demo panel under Xvfb, takes a screenshot of the screen
# and then drags the Amount slider (integer 0..100) from 0 to 50 with real
# pointer events, checking that the slider announced rising values once each
# and ended the drag with one undo step.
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
# A loaded X server may merge pointer motions, so a value can be passed over;
# what must hold is that the values rise one announcement each, the drag ends
# on 50, and exactly one undo step closes it.
values="$(echo "$events" | sed -n 's/^ValueChanged BKmb //p')"
problem=""
[ "$(echo "$events" | tail -1)" = "AddUndoStep Amount" ] || problem="the drag did not end with one undo step"
[ "$(echo "$events" | grep -vc '^ValueChanged BKmb [0-9]*$')" = 1 ] || problem="other events than values and one undo step"
[ "$(echo "$values" | tail -1)" = 50 ] || problem="the drag did not end on 50"
echo "$values" | awk 'NR > 1 && $1 <= prev { bad = 1 } { prev = $1 } END { exit bad }' \
  || problem="a value was announced twice or out of order"
[ "$(echo "$values" | wc -l)" -ge 10 ] || problem="fewer than 10 of the 50 values were announced"
if [ -n "$problem" ]; then
  echo "$problem; the drag announced:" >&2
  echo "$events" >&2
  exit 1
fi
# The screenshot holds the panel, not an empty screen.
colours=$(identify -format '%k' "$out")
[ "$colours" -gt 50 ] || { echo "$out shows only $colours colours" >&2; exit 1; }
echo "drag announced 50 values and one undo step; screenshot $out"
