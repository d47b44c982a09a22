#!/usr/bin/env bash
# Shows the aperture selector and its shape dialog under Xvfb, takes a
# screenshot, then clicks the "6 Blades" shape with the pointer and checks
# that the selector sent the new shape and one undo step, and closed the
# dialog.
#   screenshot-aperture.sh <ui_aperture_demo> <out.png>
set -euo pipefail
demo="$1"
out="$2"
source "$(dirname "$0")/../../support/xvfb-demo.sh"
on_xvfb 640x560x24 "$0" "$@"
start_demo "$demo" '^ready ' "the shape dialog"
import -window root "$out"

read -r _ x y < <(grep '^ready ' "$log")
xdotool mousemove "$x" "$y" click 1
for _ in $(seq 50); do
  grep -q '^dialog closed$' "$log" && break
  sleep 0.1
done
stop_demo

events="$(grep -v '^ready ' "$log")"
expected="$(printf 'ValueChanged BKas Internal&Heart\nValueChanged BKas Internal&6 Blades\nAddUndoStep\ndialog closed')"
if [ "$events" != "$expected" ]; then
  echo "the selector sent:" >&2
  echo "$events" >&2
  exit 1
fi
colours=$(identify -format '%k' "$out")
[ "$colours" -gt 20 ] || { echo "$out shows only $colours colours" >&2; exit 1; }
echo "the click chose 6 Blades with one undo step; screenshot $out"
