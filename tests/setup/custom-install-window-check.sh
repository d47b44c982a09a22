#!/usr/bin/env bash
# Runs the real installer wizard under Xvfb in the language LANG names and
# works its Custom Installation page with real mouse clicks and keys, on a
# machine without a 32-bit build, where the page shows the note about it
# between the two rows: a click on the 64-bit row's caption ticks its box
# (the folder field comes alive), a click in the field takes the typing and
# unlocks Next, Browse opens the folder dialog, and the installation puts
# the plug-ins into the folder typed. Each step waits for what the window
# shows, not for a time. Screenshots land in OUTPUT_FOLDER.
# Usage: custom-install-window-check.sh LUMETRA_SETUP PAYLOAD_DIR OUTPUT_FOLDER LANG
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../support/window-check-lib.sh
source "$here/../support/window-check-lib.sh" # for need_tools; this check keeps its own log helpers

if [[ "${1:-}" != --inside ]]; then
  setup="${1:?usage: custom-install-window-check.sh LUMETRA_SETUP PAYLOAD_DIR OUTPUT_FOLDER LANG}"
  payload="${2:?}"
  out="${3:?}"
  lang="${4:?}"
  need_tools Xvfb xdotool import convert
  rm -rf "$out"
  mkdir -p "$out"
  exec "$here/../support/xvfb-free.sh" -s "-screen 0 1280x800x24" "$0" --inside "$setup" "$payload" "$out" "$lang"
fi

setup="$2"; payload="$3"; out="$4"; lang="$5"
work="$(mktemp -d)"
root="$work/root"
# No image editor on this machine: Alt+C on the licence page leads to the
# custom page.
mkdir -p "$root/home/user/Desktop" "$root/usr/share/applications" "$root/usr/share/mime/packages" "$root/etc/Quarrow"
typed="$root/opt/chosen/Plug-ins"
mkdir -p "$typed"
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; tail -20 "$out/wizard.log" >&2 || true; exit 1; }

env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" HOME="$root/home/user" TMPDIR="$work" QT_QPA_PLATFORM=xcb \
  "$setup" --root "$root" --payload "$payload" > "$out/wizard.log" 2>&1 &
pid=$!

win=
for _ in $(seq 1 600); do
  win="$(xdotool search --onlyvisible --name '^Quarrow Lumetra 6 ' 2>/dev/null | head -1 || true)"
  [[ -n "$win" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the wizard ended before its window came"
  sleep 0.1
done
[[ -n "$win" ]] || fail "no wizard window"
eval "$(xdotool getwindowgeometry --shell "$win")"
wx="$X"; wy="$Y"

# Colour of one pixel of the window, as ImageMagick names it.
pixel() { import -window "$win" -crop "1x1+$1+$2" +repage -depth 8 -format '%[hex:p{0,0}]' info:; }
# Waits until the pixel at x y is (or, with "not", is no longer) colour.
wait_pixel() {
  local x="$1" y="$2" how="$3" colour="$4" what="$5" now
  for _ in $(seq 1 600); do
    now="$(pixel "$x" "$y")"
    if [[ "$how" == is && "$now" == "$colour" ]] || [[ "$how" == not && "$now" != "$colour" ]]; then return 0; fi
    kill -0 "$pid" 2>/dev/null || fail "the wizard ended while waiting for $what"
    sleep 0.1
  done
  fail "$what (the pixel at $x,$y is $now)"
}
# Waits until the window has drawn everything asked of it: two grabs alike.
settled() {
  local a b
  a="$(import -window "$win" -format '%#' info:)"
  for _ in $(seq 1 100); do
    b="$(import -window "$win" -format '%#' info:)"
    [[ "$a" == "$b" ]] && return 0
    a="$b"
  done
}
shot() { settled; import -window "$win" "$out/$1"; }
at() { xdotool mousemove "$((wx + $1))" "$((wy + $2))" click 1; }

# The Next button's colour while it is disabled.
settled
next_off="$(pixel 544 441)"
shot 01-license.png
at 369 381 # the agree box, centred 17 pixels above the page's bottom
wait_pixel 544 441 not "$next_off" "the agree box unlocking Next"
xdotool windowfocus --sync "$win" key alt+c
xdotool key Return # Next: no editor found, so the custom page
# The 64-bit row: its box 180 pixels down the page (window 145,212), its
# folder field 30 pixels below the box, Browse at the right.
wait_pixel 544 441 is "$next_off" "the custom page with Next disabled"
settled
field_before="$(pixel 300 254)"
shot 02-custom.png
# On the caption, well right of the 13-pixel box: the note above must not
# take the click.
at 260 224
wait_pixel 300 254 not "$field_before" "the caption's click ticking the 64-bit box (the folder field stays disabled)"
shot 03-custom-ticked.png
at 300 254 # into the folder field
xdotool type --delay 20 "$typed"
wait_pixel 544 441 not "$next_off" "the typed folder unlocking Next"
shot 04-custom-typed.png
# Browse opens the folder dialog, which Escape closes again.
at 540 254
dialog=
for _ in $(seq 1 600); do
  dialog="$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$win" | head -1 || true)"
  [[ -n "$dialog" ]] && break
  sleep 0.1
done
[[ -n "$dialog" ]] || fail "Browse opened no dialog"
echo "Browse opened \"$(xdotool getwindowname "$dialog")\""
import -window "$dialog" "$out/05-browse.png"
xdotool windowfocus --sync "$dialog" key Escape
for _ in $(seq 1 600); do
  xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$dialog" || break
  sleep 0.1
done
xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$dialog" && fail "Escape left the folder dialog open"
xdotool windowfocus --sync "$win"
at 544 430 # Next: the shortcuts page
at 544 430 # Next: the installation, then the completion page
# The logs grow as the run goes, so the completion page, with its green
# tick, marks the end of the installation.
wait_pixel 300 100 is 2E9D4F "the completion page"
[[ -f "$typed/Quarrow/Lumetra 6/LumetraFilter.so" ]] || fail "no plug-in in the folder typed ($typed)"
shot 06-complete.png
at 320 319 # clear the help box, then Finish
at 544 430
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "Finish did not end the wizard"; fi
wait "$pid" || fail "the wizard exited with $?"
pid=
echo "custom install window check ($lang): all checks passed"
