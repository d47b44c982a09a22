#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job. Without
# arguments: renders the sample scene with a factory look into build/sample/. With arguments: runs lumetra with them.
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
look="$root/build/share/Quarrow/Lumetra 6/Lumetra/Black and White__High-Contrast Pan 100 Film Border.f1s"
"$program" -no-ui -s:"$look" "$sample/scene.jpg"
echo "Rendered: $sample/scene-Lumetra.jpg"
