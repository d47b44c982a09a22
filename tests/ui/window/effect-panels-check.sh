#!/usr/bin/env bash
# Shows the product window on photographs under Xvfb and takes screenshots of
# its control pane: every section collapsed in its fixed order under the
# pinned Navigator and Overall Intensity; "Disable Grain" set in the
# preferences (the Grain section is gone and IR takes its place); cleared
# again (Grain is back where it was, not dimmed); then the Vignette and
# Focus, Grain and IR, Bokeh and Overlays sections opened; last the vignette
# centre picked with the pointer on the preview (committed with one undo
# step), and a second pick let go over the pane (the centre from before
# that pick comes back, no undo step).
#   effect-panels-check.sh <effect_panels_demo> <output folder>
set -euo pipefail
demo="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../support/xvfb-demo.sh"
if [ "${*: -1}" != "--inside" ]; then
  rm -rf "$out"
  mkdir -p "$out/all" "$out/photos" "$out/home" "$out/handshake"
  "$here/../browser/make-browser-photos.sh" "$out/all"
  cp "$out/all"/photo-0[1-4].jpg "$out/photos/"
fi
on_xvfb 1600x1000x24 "$0" "$@"
command -v compare >/dev/null || { echo "missing tool: compare (scripts/install-deps.sh)" >&2; exit 1; }

export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_DATA_HOME="$out/home/.local/share"
fail() { echo "FAIL: $*" >&2; exit 1; }
names=(sections-in-order grain-disabled grain-enabled-again vignette-focus grain-ir bokeh overlays vignette-centre
       centre-picked centre-pick-abandoned)

field() { awk -v what="$2" '$1 " " $2 == what { print $3 }' "$out/pane-$1.txt"; }
centre_of() { local g; IFS=, read -r -a g <<< "$1"; echo "$((g[0] + g[2] / 2)) $((g[1] + g[3] / 2))"; }
on_image() { local g; IFS=, read -r -a g <<< "$1"; echo "$((g[0] + g[2] * $2 / 100)) $((g[1] + g[3] * $3 / 100))"; }
# The pointer's part after a screenshot: the two picks of the vignette centre.
act() {
  local button image
  case "$1" in
    8|9)
      button="$(field "$1" "pick button")"; image="$(field "$1" "pick image")"
      [ -n "$button" ] && [ -n "$image" ] || fail "no pick button or preview at shot $1"
      read -r bx by <<< "$(centre_of "$button")"
      xdotool mousemove "$bx" "$by" click 1
      sleep 0.3
      if [ "$1" = 8 ]; then read -r px py <<< "$(on_image "$image" 25 75)"; else read -r px py <<< "$(on_image "$image" 60 40)"; fi
      xdotool mousemove "$((px - 30))" "$((py - 20))"; sleep 0.1
      xdotool mousemove "$px" "$py"; sleep 0.6
      [ "$1" = 8 ] && import -window root "$out/08b-picking.png"
      # The first pick ends over the preview, the second over the
      # "Vignette Location:" label of the pane.
      [ "$1" = 9 ] && xdotool mousemove "$((bx - 60))" "$by" && sleep 0.3
      xdotool click 1
      sleep 0.5
      ;;
  esac
}

log="$(mktemp)"
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$demo" "$out/photos" "$out/handshake" >"$log" 2>"$out/demo.err" &
pid=$!
for n in $(seq 1 ${#names[@]}); do
  deadline=$((SECONDS + 180))
  while ((SECONDS < deadline)); do
    grep -q "^shot $n\$" "$log" && break
    kill -0 "$pid" 2>/dev/null || fail "the demo ended before shot $n"
    sleep 0.1
  done
  grep -q "^shot $n\$" "$log" || fail "no shot $n"
  shot="$out/$(printf '%02d' "$n")-${names[$((n - 1))]}.png"
  import -window root "$shot"
  # The pane as it was at this screenshot.
  awk -v n="$n" '/^shot /{k++; next} k == n - 1' "$log" >"$out/pane-$n.txt"
  act "$n"
  touch "$out/handshake/shot-$n.done"
done
wait "$pid" || fail "the demo failed"
pid=

y() { awk -v what="$2" '$1 " " $2 == what { split($NF, g, ","); print g[2] }' "$out/pane-$1.txt"; }
state() { awk -v title="$2" '$1 == "section" && $2 == title { print $3, $4 }' "$out/pane-$1.txt"; }

# 1. The sections in their order, under the pinned Navigator and Overall Intensity.
order="$(awk '$1 == "section" && $3 == "shown" { printf "%s ", $2 }' "$out/pane-1.txt")"
[ "$order" = "Basic Color Tone_Curve Vignette Overlays Focus Grain IR Bokeh " ] || fail "section order: $order"
nav="$(y 1 "pinned Navigator")"; intensity="$(y 1 "pinned Intensity")"
[ -n "$nav" ] && [ -n "$intensity" ] || fail "the pinned widgets are missing"
previous="$intensity"
(( nav < intensity )) || fail "Overall Intensity ($intensity) is not under the Navigator ($nav)"
for title in Basic Color Tone_Curve Vignette Overlays Focus Grain IR Bokeh; do
  at="$(y 1 "section $title")"
  (( at > previous )) || fail "$title at $at is not below the one before it at $previous"
  previous="$at"
done

# 2. "Disable Grain" removes the Grain section; IR moves up into its place.
[ "$(state 2 Grain)" = "hidden live" ] || [ "$(state 2 Grain)" = "hidden dimmed" ] || fail "Grain with grain off: $(state 2 Grain)"
[ "$(y 2 "section IR")" = "$(y 1 "section Grain")" ] || fail "IR did not take the Grain section's place"
# Only the pane counts: the preview may settle by a pixel meanwhile.
pane() { convert "$out/$1" -crop "$(awk '$2 == "Basic" { split($NF, g, ","); print 360 "x1000+" g[1] - 10 "+0" }' "$out/pane-1.txt")" +repage "$out/home/$2"; }
differing() { pane "$1" a.png; pane "$2" b.png; n="$(compare -metric AE "$out/home/a.png" "$out/home/b.png" null: 2>&1 || true)"; echo "${n%%[. ]*}"; }
n="$(differing "01-${names[0]}.png" "02-${names[1]}.png")"
(( n > 500 )) || fail "the pane with and without grain differs in only $n pixels"

# 3. Cleared again: Grain back where it was, in the enabled look.
[ "$(state 3 Grain)" = "shown live" ] || fail "Grain after clearing the switch: $(state 3 Grain)"
[ "$(y 3 "section Grain")" = "$(y 1 "section Grain")" ] || fail "Grain came back elsewhere"
n="$(differing "01-${names[0]}.png" "03-${names[2]}.png")"
(( n < 200 )) || fail "the pane with grain on again differs from the first in $n pixels"

# 4-7. An opened section pushes the ones below it down.
(( $(y 4 "section Overlays") > $(y 1 "section Overlays") + 100 )) || fail "Vignette did not open"
(( $(y 5 "section IR") > $(y 1 "section IR") + 100 )) || fail "Grain did not open"
# 8-10. The pick on the preview commits about (0.25, 0.75) with one undo
# step; the pick let go over the pane leaves that centre and the undo list.
centre() { awk '$1 == "center" { print $2, $3, $5 }' "$out/pane-$1.txt"; }
read -r x0 y0 u0 <<< "$(centre 8)"; read -r x1 y1 u1 <<< "$(centre 9)"; read -r x2 y2 u2 <<< "$(centre 10)"
[ "$x0 $y0" = "0.2 0.8" ] || fail "the centre before the pick is $x0 $y0"
awk -v x="$x1" -v y="$y1" 'BEGIN { exit !((x - 0.25)^2 < 0.0004 && (y - 0.75)^2 < 0.0004) }' \
  || fail "the pick on the preview set $x1 $y1, not about 0.25 0.75"
[ "$u1" = "$((u0 + 1))" ] || fail "the pick on the preview added $((u1 - u0)) undo steps"
[ "$x2 $y2 $u2" = "$x1 $y1 $u1" ] || fail "the pick let go over the pane left $x2 $y2 (undo $u2), not $x1 $y1 (undo $u1)"
# The preview follows: the picked centre moves the vignette, and the pick
# let go over the pane renders the very same picture again.
photo() { local g; IFS=, read -r -a g <<< "$(field 8 "pick image")"; convert "$out/$1" -crop "${g[2]}x${g[3]}+${g[0]}+${g[1]}" +repage "$out/home/$2"; }
photo "08-${names[7]}.png" a.png; photo "09-${names[8]}.png" b.png; photo "10-${names[9]}.png" c.png
n="$(compare -fuzz 2% -metric AE "$out/home/a.png" "$out/home/b.png" null: 2>&1 || true)"
(( ${n%%[. ]*} > 10000 )) || fail "the picked centre changed only $n pixels of the preview"
n="$(compare -fuzz 2% -metric AE "$out/home/b.png" "$out/home/c.png" null: 2>&1 || true)"
(( ${n%%[. ]*} < 500 )) || fail "the abandoned pick left a preview that differs in $n pixels"
echo "sections in order, grain switch removes and restores its section; screenshots in $out"
