#!/usr/bin/env bash
# Runs the real installer wizard under Xvfb in Japanese (LANG=ja_JP.UTF-8)
# and clicks through it with real mouse events: the window opens centred on
# the screen, titled in Japanese and with its icon, Alt+B opens its box
# titled in Japanese and centred on the window, the agree box unlocks
# Next, Alt+C on the host page shows the Custom Install button wide enough
# for its caption, the host ticked again leads to the shortcuts page and on
# to the installation, the completion page's help box is cleared and Finish
# ends the program with the product installed under the root and for the
# host. Screenshots of each step (and of the whole screen) land in
# OUTPUT_FOLDER.
# Usage: wizard-window-check.sh LUMETRA_SETUP PAYLOAD_DIR OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../support/window-check-lib.sh
source "$here/../support/window-check-lib.sh" # for need_tools and window_named; this check keeps its own log helpers

if [[ "${1:-}" != --inside ]]; then
  setup="${1:?usage: wizard-window-check.sh LUMETRA_SETUP PAYLOAD_DIR OUTPUT_FOLDER}"
  payload="${2:?}"
  out="${3:?}"
  need_tools Xvfb xdotool xprop import convert
  rm -rf "$out"
  mkdir -p "$out"
  exec "$here/../support/xvfb-free.sh" -s "-screen 0 1280x800x24" "$0" --inside "$setup" "$payload" "$out"
fi

setup="$2"; payload="$3"; out="$4"
work="$(mktemp -d)"
root="$work/root"
mkdir -p "$root/home/user/Desktop" "$root/usr/share/applications" "$root/usr/share/mime/packages" \
  "$root/etc/Quarrow" "$root/opt/editor/Plug-ins"
# One image editor on this machine, so the host page comes.
printf '[64:SOFTWARE/Adobe/Photoshop/60.0]\nPluginPath=%s\nApplicationPath=%s\n' \
  "$root/opt/editor/Plug-ins" "$root/opt/editor/Adobe Photoshop CS6 (64 Bit)" > "$root/etc/Quarrow/registry.ini"
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; tail -20 "$out/wizard.log" >&2 || true; exit 1; }

env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ja_JP.UTF-8 HOME="$root/home/user" QT_QPA_PLATFORM=xcb \
  "$setup" --root "$root" --payload "$payload" > "$out/wizard.log" 2>&1 &
pid=$!

title="Quarrow Lumetra 6 インストール"
win=
for _ in $(seq 1 300); do
  win="$(xdotool search --name '^Quarrow Lumetra 6 ' 2>/dev/null | head -1 || true)"
  [[ -n "$win" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the wizard ended before its window came"
  sleep 0.1
done
[[ -n "$win" ]] || fail "no wizard window"
sleep 1
name="$(xdotool getwindowname "$win")"
[[ "$name" == "$title" ]] || fail "the window is titled \"$name\", not \"$title\""
icon=
for _ in $(seq 1 100); do
  icon="$(xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ' || true)"
  [[ "$icon" == *"Icon (16 x 16)"* ]] && break
  sleep 0.1
done
[[ "$icon" == *"Icon (16 x 16)"* && "$icon" == *"Icon (128 x 128)"* ]] || fail "the window's icons are: $icon"
eval "$(xdotool getwindowgeometry --shell "$win")"
[[ "$WIDTH" == 600 && "$HEIGHT" == 450 ]] || fail "the window is ${WIDTH}x${HEIGHT}, not 600x450"
wx="$X"; wy="$Y"
# Centred on the 1280x800 screen, which has no window manager to place it.
echo "window at ${wx},${wy} on the 1280x800 screen"
[[ "$wx" == 340 && "$wy" == 175 ]] || fail "the window opened at ${wx},${wy}, not centred at 340,175"
import -window root "$out/00-screen.png"
shot() { sleep 0.5; import -window "$win" "$out/$1"; }
at() { xdotool mousemove "$((wx + $1))" "$((wy + $2))" click 1; }
# Colour of one pixel of the window, as ImageMagick names it.
pixel() { import -window "$win" -crop "1x1+$1+$2" +repage -format '%[hex:p{0,0}]' info:; }

shot 01-license.png
# Alt+B: the bill of materials opens titled in Japanese and centred on the
# window, not 40 pixels above it as the toolkit's guess of a frame puts it.
xdotool windowfocus --sync "$win" key alt+b
box=
for _ in $(seq 1 100); do
  box="$(window_named 部品表 || true)"
  [[ -n "$box" ]] && break
  sleep 0.1
done
if [[ -z "$box" ]]; then
  fail "Alt+B opened no box titled 部品表: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
fi
sleep 0.5
import -window "$box" "$out/01-bill-of-materials.png"
eval "$(xdotool getwindowgeometry --shell "$box")"
off_x=$(( X + WIDTH / 2 - (wx + 300) )); off_y=$(( Y + HEIGHT / 2 - (wy + 225) ))
echo "Alt+B box ${WIDTH}x${HEIGHT} at ${X},${Y}: its centre is ${off_x},${off_y} off the window's"
(( off_x >= -2 && off_x <= 2 && off_y >= -2 && off_y <= 2 )) || fail "the Alt+B box is ${off_x},${off_y} off the window's centre"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 1 50); do
  window_named 部品表 > /dev/null || break
  sleep 0.1
done
next_before="$(pixel 544 441)"
# The agree box sits centred 17 pixels above the page's bottom; its box at its left.
at 369 383
sleep 0.3
[[ "$(pixel 544 441)" != "$next_before" ]] || fail "ticking the agree box left Next as it was"
shot 02-agreed.png
at 544 430   # Next: the host page, the editor ticked
shot 03-hosts.png
# Alt+C shows Custom Install left of Back. Its Japanese caption needs more
# than the 100 pixels (292 to 392) a Windows dialog gives it: at x 260 the
# button is drawn, where a 100-pixel one would leave the window's ground.
ground="$(pixel 260 430)"
xdotool windowfocus --sync "$win" key alt+c
sleep 0.3
[[ "$(pixel 260 430)" != "$ground" ]] || fail "the Custom Install button is no wider than 100 pixels"
shot 04-hosts-custom-install.png
import -window root "$out/04-screen.png"
at 157 49    # Alt+C cleared the host's box: tick it again on its name
sleep 0.3
at 544 430   # Next: the shortcuts page
shot 05-shortcuts.png
at 544 430   # Next: the installation, then the completion page
for _ in $(seq 1 100); do
  # The logs are kept as the run goes: the plug-in, written late, marks its end.
  [[ -f "$root/opt/editor/Plug-ins/Quarrow/Lumetra 6/LumetraFilter.so" ]] && break
  sleep 0.1
done
sleep 0.5
[[ -x "$root/opt/Quarrow/Lumetra 6/Quarrow Lumetra 6" ]] || fail "the installation wrote no program"
[[ -f "$root/opt/editor/Plug-ins/Quarrow/Lumetra 6/LumetraFilter.so" ]] || fail "no plug-in for the editor"
shot 06-complete.png
# Clear the help box (275 pixels down the page, centred), then Finish.
at 320 319
at 544 430
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "Finish did not end the wizard"; fi
wait "$pid" || fail "the wizard exited with $?"
pid=
grep -q 'show_support_url=NO' "$root/home/user/.config/Quarrow/setup-registry.ini" || fail "the help box was not cleared"
echo "wizard window check: all checks passed"
