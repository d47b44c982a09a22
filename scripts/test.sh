#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless;
# then runs the base library's tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threaded parameter, media-cache and
# render tests under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

LUMETRA_BUILD_DIR="$root/build-asan" LUMETRA_BUILD_TARGETS="base_tests" \
  "$root/scripts/build.sh" -DLUMETRA_SANITIZE=ON -DLUMETRA_BUILD_BENCH=OFF
(cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -L base)

render_tests="render_engine_tests render_passes_tests render_effects_tests render_lensblur_tests"
LUMETRA_BUILD_DIR="$root/build-tsan" LUMETRA_BUILD_TARGETS="params_tests library_tests $render_tests" \
  "$root/scripts/build.sh" -DLUMETRA_TSAN=ON -DLUMETRA_BUILD_BENCH=OFF
export TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp"
(cd "$root/build-tsan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -L 'params|library|render')
