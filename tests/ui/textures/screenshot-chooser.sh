#!/usr/bin/env bash
# Shows the overlay panel under Xvfb with the factory library, opens the
# border chooser, hovers a thumbnail and takes a screenshot of the screen.
#   screenshot-chooser.sh <texture_panel_demo> <out.png>
set -euo pipefail
demo="$1"
out="$2"

if [ "${3:-}" != "--inside" ]; then
  for tool in Xvfb import identify; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)" >&2; exit 1; }
  done
  exec "$(dirname "$0")/../../support/xvfb-free.sh" -s "-screen 0 1000x1000x24" bash "$0" "$demo" "$out" --inside
fi

source "$(dirname "$0")/../../support/xvfb-demo.sh"
home="$(mktemp -d)"
log="$home/log"
trap 'rm -rf "$home"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=xcb \
  "$demo" show >"$log" 2>"$log.err" &
pid=$!
deadline=$((SECONDS + 180))
while ((SECONDS < deadline)); do
  grep -q '^ready$' "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^ready$' "$log" || { echo "the panel with its chooser did not come up" >&2; exit 1; }
sleep 0.5
import -window root "$out"
stop_demo
# The screenshot holds the panel and the thumbnails, not an empty screen.
colours=$(identify -format '%k' "$out")
[ "$colours" -gt 200 ] || { echo "$out shows only $colours colours" >&2; exit 1; }
echo "screenshot $out with $colours colours"
