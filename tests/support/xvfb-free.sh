#!/usr/bin/env bash
# Runs a command on an X server of its own, like `xvfb-run -a`:
#   xvfb-free.sh [-s "XVFB ARGS"] COMMAND ARGS...
# Xvfb picks the free display itself (-displayfd) and names it only once it
# accepts clients. xvfb-run -a chooses a number by looking for lock files
# and then starts the server, so two checks started together can choose the
# same one; the loser's command then finds no server, or the other's.
# The command's exit status is this script's.
set -uo pipefail

server_args=()
if [[ "${1:-}" == -s ]]; then
  read -r -a server_args <<<"${2:?-s needs the arguments for Xvfb}"
  shift 2
fi
(($# > 0)) || { echo "usage: xvfb-free.sh [-s \"XVFB ARGS\"] COMMAND ARGS..." >&2; exit 2; }

work="$(mktemp -d)"
xpid=
cleanup()
{
  if [[ -n "$xpid" ]]; then
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
number=
for attempt in 1 2 3 4 5; do
  # -noreset: the checks poll with xdotool, and a server resetting as its
  # last client leaves may turn away the program connecting meanwhile.
  Xvfb -displayfd 3 "${server_args[@]}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  # Empty when the server exited (a number it chose was locked meanwhile).
  # No time limit: a loaded machine may take long to start it, and the
  # caller's own timeout catches one that hangs.
  read -r number <"$work/display" || number=
  [[ "$number" =~ ^[0-9]+$ ]] && break
  kill -9 "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  xpid=
  number=
done
if [[ -z "$number" ]]; then
  echo "xvfb-free.sh: Xvfb did not start:" >&2
  tail -20 "$work/xvfb.log" >&2
  exit 1
fi

DISPLAY=":$number" "$@"
status=$?
exit "$status"
