#!/usr/bin/env bash
# The program renders a batch of three TIFFs whose first carries DotRange
# (set by tiffset, as a scanning program sets it): every one is written, the
# first with its DotRange, and no partial file is left behind.
#   dot-range-batch-run.sh PROGRAM SOURCE_ROOT
set -euo pipefail
program="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
convert -size 64x48 gradient:red-blue -depth 8 -compress none "$work/a.tif"
tiffset -s 336 0 255 "$work/a.tif"
convert -size 64x48 gradient:green-yellow -depth 8 -compress none "$work/b.tif"
convert -size 64x48 gradient:orange-purple -type TrueColor -depth 8 -compress none "$work/c.tif"
status=0
output="$(cd "$work" && env -u DISPLAY -u LUMETRA_FACTORY_DIR HOME="$work/home" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=offscreen \
  "$program" -no-ui -s:"$root/examples/looks/neutral.f1s" a.tif b.tif c.tif 2>&1)" || status=$?
failed=0
[ "$status" = 0 ] || { echo "the batch ended with status $status"; failed=1; }
for name in a b c; do
  [ -f "$work/$name-Lumetra.tif" ] || { echo "$name-Lumetra.tif was not written"; failed=1; }
done
if ls -A "$work" | grep -q lumetra-partial; then
  echo "partial files left: $(ls -A "$work" | grep lumetra-partial)"
  failed=1
fi
if [ -f "$work/a-Lumetra.tif" ] && ! tiffinfo "$work/a-Lumetra.tif" 2>/dev/null | grep -q "Dot Range: 0-255"; then
  echo "a-Lumetra.tif lost its DotRange"
  failed=1
fi
if [ "$failed" != 0 ]; then
  printf 'The program said:\n%s\n' "$output"
  exit 1
fi
echo "all three images were written, the first with its DotRange"
