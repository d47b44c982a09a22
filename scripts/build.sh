#!/usr/bin/env bash
# Installs what is missing and builds the project into build/ (or $LUMETRA_BUILD_DIR).
# Extra arguments go to CMake's configure step, e.g. -DLUMETRA_SANITIZE=ON.
# LUMETRA_JOBS caps the parallel compile jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMETRA_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"

if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" --parallel "${LUMETRA_JOBS:-$(nproc)}" ${LUMETRA_BUILD_TARGETS:+--target $LUMETRA_BUILD_TARGETS}
