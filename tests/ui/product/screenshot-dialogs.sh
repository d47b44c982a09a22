#!/usr/bin/env bash
# Shows the preferences dialog and the about box with the program's style
# sheet on a private X server and writes a screenshot; fails unless the demo
# ends with status 0 (a crash at its close among them).
#   screenshot-dialogs.sh <shell_dialogs_demo> <out.png>
set -euo pipefail
demo=$1
out=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  "$(dirname "$0")/../../support/xvfb-free.sh" -s "-screen 0 1280x800x24" \
  bash -c "\"$demo\" 6000 & demo=\$!; sleep 4; import -window root \"$out\"; wait \$demo"
test -s "$out"
