#!/usr/bin/env bash
# Shows the controls demo panel under Xvfb, takes a screenshot of the screen
# and then drags the Amount slider (integer 0..100) from 0 to 50 with real
# pointer events, checking that the slider announced each value once and
# ended the drag with one undo step.
#   screenshot-panel.sh <ui_controls_demo> <out.png>
set -euo pipefail
demo="$1"
out="$2"

if [ "${3:-}" != "--inside" ]; then
  for tool in xvfb-run xauth import xdotool identify; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 440x800x24" bash "$0" "$demo" "$out" --inside
fi

log="$(mktemp)"
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$demo" >"$log" 2>/dev/null &
pid=$!
for _ in $(seq 100); do
  grep -q '^ready$' "$log" && break
  sleep 0.1
done
grep -q '^ready$' "$log" || { echo "the demo panel did not come up" >&2; exit 1; }
sleep 0.3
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
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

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
