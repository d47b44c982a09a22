# shellcheck shell=bash disable=SC2154  # $out, $pid and $wid belong to the caller
# Sourced by the window checks that drive a program under Xvfb (bash, with
# set -euo pipefail). The functions read the caller's $out (the output
# folder) and $pid (the program's process id, empty while none runs).
#
# need_tools TOOL... : fails naming the first tool that is missing.
# xdotool ... : xdotool in a UTF-8 locale, whatever the caller's.
# private_session : gives the program a private HOME, TMPDIR and settings
#   under $out/home, since a second start hands its files to a running
#   instance of the same user; answers the usage-report question, which would
#   cover the first start; sets $conf to the settings file and stops the
#   program at exit.
# fail MESSAGE : fails showing the last $log_lines (20 unless set) lines of
#   $out/run.log.
# wait_for PATTERN [COUNT] : prints the last line of $out/run.log matching
#   PATTERN once there are at least COUNT (1) of them; fails when the program
#   ends or 180 s pass first.
# quit : presses Ctrl+Q in the program's window $wid, discards an edit the
#   box then asks about ("Discard Changes", the button after the default
#   "Continue Working"), waits for the program to end and fails unless it
#   ends with status 0: a crash while the window is torn down (or a
#   sanitizer's report) would lose what the program writes at quit. The
#   box is looked for until the program has ended, however late it comes on
#   a busy machine; ctest's timeout bounds a program that never ends.
# shot NAME [SECONDS] : waits SECONDS ($shot_wait, 1.2 unless set) for the
#   repaint and takes a screenshot of the whole screen to $out/NAME.
# window_named NAME [BUT] : prints a visible window named exactly NAME
#   (other than the window BUT), or fails when there is none; xdotool's
#   name patterns miss Japanese titles, so the names are compared here.

need_tools()
{
  local tool
  for tool in "$@"; do
    # The program itself: a function of the same name (xdotool's below) is no tool.
    type -P "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
  done
}

# xdotool reads the text it types, and writes window names, in the locale's
# encoding; in a login shell without LANG that is ASCII, and "５０" or a
# Japanese title is no text to it ("Invalid multi-byte sequence
# encountered"). The scripts are written in UTF-8, so xdotool runs in
# C.UTF-8, which the C library always has, whatever the caller's locale.
xdotool() { LC_ALL=C.UTF-8 command xdotool "$@"; }

private_session()
{
  export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_DATA_HOME="$out/home/.local/share" TMPDIR="$out/home"
  conf="$XDG_CONFIG_HOME/Quarrow/Lumetra 6.conf"
  mkdir -p "$(dirname "$conf")"
  printf '[FilterDialog]\nAnalyticsEnabled=false\n' > "$conf"
  pid=""
  trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true' EXIT
}

fail() { { echo "FAIL: $*"; echo "--- log"; tail -"${log_lines:-20}" "$out/run.log"; } >&2; exit 1; }

wait_for()
{
  local pattern="$1" wanted="${2:-1}" deadline=$((SECONDS + 180))
  while (( SECONDS < deadline )); do
    if (( $(grep -c -E "$pattern" "$out/run.log" || true) >= wanted )); then
      grep -E "$pattern" "$out/run.log" | tail -1; return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}

shot() { sleep "${2:-${shot_wait:-1.2}}"; import -window root "$out/$1"; }

window_named()
{
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [[ "$id" != "${2:-}" && "$(xdotool getwindowname "$id" 2>/dev/null)" == "$1" ]] && { echo "$id"; return 0; }
  done
  return 1
}

quit()
{
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key ctrl+q
  local box answered=""
  while kill -0 "$pid" 2>/dev/null; do
    if [[ -z "$answered" ]]; then
      box="$(xdotool search --onlyvisible --name '^Lumetra$' 2>/dev/null | head -1 || true)"
      if [[ -n "$box" ]]; then
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key Tab Return
        answered=1
      fi
    fi
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  pid=""
  ((status == 0)) || fail "the program ended with status $status at quit"
}
