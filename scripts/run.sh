#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
if [ -x "$root/build/app/lumetra" ]; then
  exec "$root/build/app/lumetra" "$@"
fi
# Until the program entry exists, the resampling benchmark shows the build working.
exec "$root/build/bench/base_bench" --benchmark_filter='Resample' "$@"
