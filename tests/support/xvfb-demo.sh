# Sourced by the screenshot checks of the window test programs.
#
# on_xvfb SCREEN SCRIPT ARGS... : unless the last argument is --inside,
#   checks the outside tools and runs SCRIPT again inside an Xvfb of its own on a
#   screen of SCREEN (WxHxD) with ARGS and --inside; does not return then.
# start_demo PROGRAM READY WHAT : starts PROGRAM on that server with its
#   output in $log and its process id in $pid (both cleaned up at exit),
#   waits up to 10 s for a line matching the pattern READY and fails naming
#   WHAT when none comes. Its stderr goes to $log.err.
# stop_demo : stops that program with SIGTERM, on which it quits normally,
#   and fails unless it ends with status 0 (a sanitizer's report ends it
#   with another one), showing the end of its stderr.

on_xvfb()
{
  local screen="$1" script="$2"
  shift 2
  if [ "${*: -1}" = "--inside" ]; then
    return 0
  fi
  local tool
  for tool in Xvfb import xdotool identify; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)" >&2; exit 1; }
  done
  exec "$(dirname "${BASH_SOURCE[0]}")/xvfb-free.sh" -s "-screen 0 $screen" bash "$script" "$@" --inside
}

start_demo()
{
  local program="$1" ready="$2" what="$3"
  log="$(mktemp)"
  trap 'rm -f "$log" "$log.err"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
  QT_QPA_PLATFORM=xcb "$program" >"$log" 2>"$log.err" &
  pid=$!
  local deadline=$((SECONDS + 180))
  while ((SECONDS < deadline)); do
    grep -q "$ready" "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "$ready" "$log" || { echo "$what did not come up" >&2; exit 1; }
  sleep 0.3
}

stop_demo()
{
  local status=0
  kill "$pid"
  wait "$pid" || status=$?
  pid=
  if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status:" >&2
    tail -40 "$log.err" >&2
    exit 1
  fi
}
