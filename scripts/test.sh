#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless;
# then builds the base library with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs its tests again under them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

LUMETRA_BUILD_DIR="$root/build-asan" LUMETRA_BUILD_TARGETS="base_tests" \
  "$root/scripts/build.sh" -DLUMETRA_SANITIZE=ON -DLUMETRA_BUILD_BENCH=OFF
(cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -L base)
