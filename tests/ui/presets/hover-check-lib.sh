# shellcheck shell=bash disable=SC2154  # $out, $pid and $wid belong to the caller
# Sourced by the preset browser's window checks after window-check-lib.sh;
# the functions read the caller's $out (its run.log among them), $pid and
# $wid as that library's do.
#
# mark : the number of lines of $out/run.log now.
# since MARK : the lines of $out/run.log after MARK.
# wait_after PATTERN MARK : prints the first line since MARK matching
#   PATTERN; fails when the program ends or 60 s pass first.
# place NAME LINE : the "x,y" a logged line gives NAME ("NAME=x,y").
# click X,Y : moves the pointer there and clicks the left button.
# quit_unasked CASE : Ctrl+Q must end the program with status 0, on OK and
#   without a question.
# quit_asked CASE SHOT : Ctrl+Q must bring up the unsaved-changes question
#   (screenshot SHOT); its Continue Working keeps the program running.

mark() { wc -l < "$out/run.log"; }
since() { tail -n +"$(($1 + 1))" "$out/run.log"; }
wait_after()
{
  local pattern="$1" mark="$2" line deadline=$((SECONDS + 60))
  while (( SECONDS < deadline )); do
    line="$(since "$mark" | grep -m1 -E "$pattern" || true)"
    [[ -n "$line" ]] && { echo "$line"; return 0; }
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}
place() { sed -E "s/.*[ |]$1=([0-9]+,[0-9]+).*/\1/" <<< "$2"; }
click() { xdotool mousemove "${1%,*}" "${1#*,}" click 1; }

quit_unasked()
{
  local m status=0
  m="$(mark)"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key ctrl+q
  # Until the program ends, however long its teardown takes on a busy
  # machine: ctest's timeout bounds one that never ends.
  while kill -0 "$pid" 2>/dev/null; do
    if since "$m" | grep -q '^lumetra.window: dialog Lumetra '; then
      shot 09-asked.png 0.5
      fail "$1: Ctrl+Q asks about unsaved changes"
    fi
    sleep 0.1
  done
  wait "$pid" || status=$?
  pid=""
  ((status == 0)) || fail "$1: the program ended with status $status at quit"
  since "$m" | grep -q '^lumetra.window: exit path OK$' || fail "$1: the program did not end on OK"
}

quit_asked()
{
  local m box
  m="$(mark)"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key ctrl+q
  box="$(wait_after '^lumetra.window: dialog Lumetra ' "$m")"
  [[ "$box" == *Discard_Changes=* ]] || fail "$1: the question offers no Discard Changes: $box"
  shot "$2" 0.5
  click "$(place Continue_Working "$box")"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$1: Continue Working ended the program"
}
