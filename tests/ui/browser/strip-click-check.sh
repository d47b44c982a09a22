#!/usr/bin/env bash
# In fresh test windows under Xvfb, with real mouse events: a quick click
# brings the first photograph's preview to 1:1, then a click on another
# photograph in the film strip must open that photograph, and the window
# must live on and end normally. The press on the strip used to retire the
# preview and still hand it the same press, so the release went to a freed
# mouse grabber: the window ended with SIGSEGV in most tries.
# Usage: strip-click-check.sh BROWSER_WINDOW OUTPUT_FOLDER [TRIES]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../support/window-check-lib.sh
source "$here/../../support/window-check-lib.sh" # for need_tools; this check keeps its own log helpers

if [[ "${1:-}" != --inside ]]; then
  win="${1:?usage: strip-click-check.sh BROWSER_WINDOW OUTPUT_FOLDER [TRIES]}"
  out="${2:?}"
  tries="${3:-5}"
  need_tools Xvfb xdotool import
  rm -rf "$out"
  mkdir -p "$out/photos"
  "$here/make-browser-photos.sh" "$out/photos"
  exec "$here/../../support/xvfb-free.sh" -s "-screen 0 1600x1000x24" "$0" --inside "$win" "$out" "$tries"
fi

win="$2"; out="$3"; tries="$4"
look="$here/../../../examples/looks/warm-colour-film.f1s"
export QT_QPA_PLATFORM=xcb
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true' EXIT

fail() {
  { echo "FAIL (try $try): $*"; echo "--- status"; grep -v '^state 2$' "$status"; echo "--- log"; tail -20 "$run/window.log"; } >&2
  exit 1
}
wait_for() {
  local pattern="$1" after="${2:-0}" line deadline=$((SECONDS + 180))
  while (( SECONDS < deadline )); do
    line="$(tail -n +"$((after + 1))" "$status" | grep -m1 -E "$pattern" || true)"
    if [[ -n "$line" ]]; then echo "$line"; return 0; fi
    kill -0 "$pid" 2>/dev/null || fail "the window ended while waiting for '$pattern'"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}
lines() { wc -l < "$status"; }
field() { sed -E "s/.* $1=([^ ]*).*/\1/" <<< "$2"; }

for ((try = 1; try <= tries; ++try)); do
  # Each try a window of its own, with a home of its own.
  run="$out/try-$try"
  mkdir -p "$run/home/.config" "$run/home/.local/share"
  export HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" XDG_DATA_HOME="$run/home/.local/share" TMPDIR="$run/home"
  status="$run/status.txt"
  : > "$status"
  "$win" "$out/photos" "$look" "$status" > "$run/window.log" 2>&1 &
  pid=$!

  first="$(wait_for '^rendered ')"
  sleep 1.5 # the window settles its final size; the preview follows
  first="$(grep '^rendered ' "$status" | tail -1)"
  read -r _ _ x y _ _ pw ph _ _ <<< "$first"

  # A quick single click on the fitted preview zooms it to 1:1.
  n="$(lines)"
  xdotool mousemove "$((x + pw / 2))" "$((y + ph / 3))" click 1
  one="$(wait_for '^one-to-one ' "$n")"
  [[ "$one" == 'one-to-one scale=1' ]] || fail "the preview did not reach 1:1: $one"
  sleep 0.5 # the zoom animation ends

  # Another photograph in the strip: the third cell in view.
  cell="$(tail -n +"$((n + 1))" "$status" | grep -E '^strip ' | sed -n 3p)"
  [[ -n "$cell" ]] || fail "no third film-strip cell in view"
  read -r _ _ sx sy clicked <<< "$cell"
  n="$(lines)"
  xdotool mousemove "$sx" "$sy" click 1
  opened="$(wait_for "^rendered .*path=$clicked\$" "$n")"
  (( try == 1 )) && { sleep 0.5; import -window root "$out/strip-click-opened.png"; }
  kill -0 "$pid" 2>/dev/null || fail "the window ended after the click on the strip"
  grep -q 'cannot ungrab mouse without scene' "$run/window.log" && fail "a mouse grabber outside the scene"
  echo "try $try: clicked $(basename "$clicked") in the strip at 1:1, opened: $(field path "$opened" | xargs basename)"

  kill "$pid"
  code=0
  wait "$pid" || code=$?
  pid=
  (( code == 0 )) || fail "the window program ended with status $code"
done
echo "PASS"
