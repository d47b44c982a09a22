#!/usr/bin/env bash
# Runs the installed uninstaller under Xvfb in the language LANG names, with
# no window manager to place its boxes, and answers them with real keys:
# each box (the question, the failure when a mount namespace can be made,
# the completion) opens titled in the language and centred on the screen,
# not 40 pixels above its centre as the toolkit's guess of a frame puts
# it. The failing run, under parents of the plug-in and factory folders
# that cannot be changed, exits 1 naming both; the next one removes the
# product and exits 0. Screenshots of each box land in OUTPUT_FOLDER.
# Usage: uninstaller-window-check.sh LUMETRA_SETUP PAYLOAD_DIR OUTPUT_FOLDER LANG
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../support/window-check-lib.sh
source "$here/../support/window-check-lib.sh" # for need_tools and window_named
# shellcheck source=setup-test-lib.sh
source "$here/setup-test-lib.sh"

if [[ "${1:-}" != --inside ]]; then
  (($# == 4)) || { echo "usage: uninstaller-window-check.sh LUMETRA_SETUP PAYLOAD_DIR OUTPUT_FOLDER LANG" >&2; exit 2; }
  need_tools Xvfb xdotool import update-mime-database
  rm -rf "$3" && mkdir -p "$3"
  exec "$here/../support/xvfb-free.sh" -s "-screen 0 1280x800x24" "$0" --inside "$@"
fi

setup="$2"; payload="$3"; out="$4"; lang="$5"
work="$(mktemp -d)"
root="$work/root"
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$out"/run-*.log >&2 2>/dev/null || true; exit 1; }

machine_root "$root"
export HOME="$root/home/user"
"$setup" --root "$root" --payload "$payload" --plugin-folder "$root/opt/editor/Plug-ins" --no-detected-hosts install \
  > "$out/install.log" 2>&1 || fail "the install failed: $(cat "$out/install.log")"
uninstaller="$root/opt/Quarrow/Lumetra 6/lumetra-uninstall"
plugins="$root/opt/editor/Plug-ins/Quarrow"
factory="$root/usr/share/Quarrow/Lumetra 6"
# The caption of every box, and what a folder that stayed is said as.
if [[ "$lang" == ja* ]]; then
  caption="アンインストール"; cannot_remove="%s を削除できません: "
else
  caption="Uninstall"; cannot_remove="Cannot remove %s: "
fi

# Starts the uninstaller (through the command given) in the background.
start() { # log, command...
  local log="$out/$1"
  shift
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" TMPDIR="$work" QT_QPA_PLATFORM=xcb "$@" > "$log" 2>&1 &
  pid=$!
}
# Waits for a box titled with the caption other than the window BUT (the
# box answered before), then for it to be drawn; prints its window.
next_box() { # [but]
  local box
  until box="$(window_named "$caption" "${1:-}")"; do
    kill -0 "$pid" 2>/dev/null || fail "the uninstaller ended before its box came"
    sleep 0.1
  done
  # Drawn once it shows more than its ground colour.
  until (($(import -window "$box" -format '%k' info: 2>/dev/null || echo 0) > 8)); do sleep 0.1; done
  echo "$box"
}
# Shoots the box, checks that it is centred on the 1280x800 screen, and
# answers it with Return (Yes in the question, OK in the others).
answer() { # box, screenshot name, what
  import -window "$1" "$out/$2"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local off_x=$((X + WIDTH / 2 - 640)) off_y=$((Y + HEIGHT / 2 - 400))
  echo "$3 box ${WIDTH}x${HEIGHT} at ${X},${Y}: its centre is ${off_x},${off_y} off the screen's"
  ((off_x >= -2 && off_x <= 2 && off_y >= -2 && off_y <= 2)) || fail "the $3 box is ${off_x},${off_y} off the screen's centre"
  xdotool windowfocus --sync "$1" key Return
}
ended_with() { # status, what
  local status=0
  wait "$pid" || status=$?
  pid=
  ((status == $1)) || fail "$2 exited $status, not $1"
}

if mount_namespace; then
  # The failing run, in a namespace of its own where the two folders cannot be removed.
  start run-failing.log "${namespace[@]}" bash -c 'source "$1"; fixed_parent "$2" && fixed_parent "$3" && exec "$4"' \
    -- "$here/setup-test-lib.sh" "$plugins" "$factory" "$uninstaller"
  box="$(next_box)"
  answer "$box" 01-question.png question
  box="$(next_box "$box")"
  answer "$box" 02-failure.png failure
  ended_with 1 "the failing run"
  for folder in "$plugins" "$factory"; do
    # shellcheck disable=SC2059
    grep -qF "$(printf "$cannot_remove" "$folder")" "$out/run-failing.log" || fail "the failure does not name $folder"
  done
  [[ -x "$uninstaller" ]] || fail "the failing run removed the uninstaller"
else
  echo "(this system lets the check mount nothing: the failing run is left out)"
fi
start run.log "$uninstaller"
box="$(next_box)"
answer "$box" 03-question.png question
box="$(next_box "$box")"
answer "$box" 04-complete.png completion
ended_with 0 "the uninstall"
[[ ! -e "$root/opt/Quarrow/Lumetra 6" && ! -e "$plugins" && ! -e "$factory" ]] || fail "the uninstall left the product"
echo "uninstaller window check: all checks passed"
