#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job. Without
# arguments: renders the sample scene with the example black-and-white look
# into build/sample/. With arguments: runs lumetra with them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
program="$root/build/app/lumetra"
if [ $# -gt 0 ]; then
  exec "$program" "$@"
fi
sample="$root/build/sample"
mkdir -p "$sample"
[ -f "$sample/scene.jpg" ] || "$root/examples/make-sample-scene.sh" "$sample/scene.jpg"
rm -f "$sample/scene-Lumetra.jpg"
"$program" -no-ui -s:"$root/examples/looks/high-contrast-bw.f1s" "$sample/scene.jpg"
echo "Rendered: $sample/scene-Lumetra.jpg"
