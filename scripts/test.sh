#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless;
# then runs the tests of the base library, the image files, the plug-in
# link, the filter plug-in, the program and the windows again under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak checking, and
# the threaded parameter, media-cache and render tests under
# ThreadSanitizer. Each sanitizer run
# prints how long it took. LUMETRA_JOBS caps the parallel jobs of the builds
# and of the test runs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
jobs="${LUMETRA_JOBS:-$(nproc)}"
export LUMETRA_JOBS="$jobs"

timed() {
  local name="$1" start=$SECONDS
  shift
  "$@"
  echo "== $name took $((SECONDS - start)) s"
}

"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

# The sanitizers' settings hold for the builds too: test discovery runs the
# test programs. Leaks are errors, in the test programs and in every program
# they start; the suppressions excuse only third-party libraries that keep
# memory to the end of the process on purpose. Whole stacks are recorded
# (Qt is built without frame pointers, so the fast unwinder stops inside it
# and a suppression would have to name Qt's frames, which our objects pass
# through too); it costs little here.
asan_run() (
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  # Every window test program too: widgets delete one another in orders
  # that only AddressSanitizer shows going wrong. The checks that drive a
  # whole program's window on an X server run in the plain build above:
  # there the program's D-Bus and sanitizer runtimes keep memory to the
  # end, which the leak check would blame on the run.
  ui_tests="$(sed -n 's/^lumetra_add_gtest(\([a-z_]*\).*/\1/p' "$root"/tests/ui/*/CMakeLists.txt | tr '\n' ' ')"
  LUMETRA_BUILD_DIR="$root/build-asan" \
    LUMETRA_BUILD_TARGETS="base_tests imageio_tests ipc_tests ipc_host_tests app_tests plugins_tests $ui_tests" \
    "$root/scripts/build.sh" -DLUMETRA_SANITIZE=ON -DLUMETRA_BUILD_BENCH=OFF
  (cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs" --timeout 600 \
    -L 'base|imageio|ipc|plugins|app|ui' \
    -E 'screenshot|xvfb|import_render|DialogOutcome|UsageReportRun|FilterRoad.RealProgram')
)
timed "AddressSanitizer and UndefinedBehaviorSanitizer (base, imageio, ipc, plugins, app, ui)" asan_run

tsan_run() (
  render_tests="render_engine_tests render_passes_tests render_effects_tests render_lensblur_tests"
  LUMETRA_BUILD_DIR="$root/build-tsan" LUMETRA_BUILD_TARGETS="params_tests library_tests $render_tests" \
    "$root/scripts/build.sh" -DLUMETRA_TSAN=ON -DLUMETRA_BUILD_BENCH=OFF
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp"
  (cd "$root/build-tsan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -L 'params|library|render')
)
timed "ThreadSanitizer (params, library, render)" tsan_run
