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

# The test builds keep line tables only (-g1): the sanitizers' reports and
# a crash's stack still name file and line, and the three builds take a
# quarter of the disk that full debug information takes (some 12 GB of it,
# more than a CI machine may have free).
lean=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

"$root/scripts/build.sh" "${lean[@]}"
# The sources keep the layout .clang-format describes; the check names every
# file that strays from it.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)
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
  # that only AddressSanitizer shows going wrong; and the window checks'
  # programs, which run the window on an X server.
  ui_tests="$(sed -n 's/^lumetra_add_gtest(\([a-z_]*\).*/\1/p' "$root"/tests/ui/*/CMakeLists.txt | tr '\n' ' ')"
  ui_programs="$(sed -n 's/^ *add_executable(\([a-z_]*\).*/\1/p' "$root"/tests/ui/*/CMakeLists.txt | tr '\n' ' ')"
  LUMETRA_BUILD_DIR="$root/build-asan" \
    LUMETRA_BUILD_TARGETS="base_tests imageio_tests ipc_tests ipc_host_tests app_tests plugins_tests $ui_tests $ui_programs lumetra" \
    "$root/scripts/build.sh" -DLUMETRA_SANITIZE=ON -DLUMETRA_BUILD_BENCH=OFF "${lean[@]}"
  # The tests that start the program or a window program as a child of
  # their own (under an X server or offscreen) run one at a time after the
  # rest: their screenshots and quits wait for the window. They run with
  # the fast unwinder and without the leak check: recording whole stacks
  # at every allocation made each window start take minutes, and the run
  # longer than CI's time; the fast unwinder's stacks stop inside Qt, where
  # no suppression can name a plug-in's leaks. Their memory errors still end
  # the run; leaks stay checked in every in-process window test and in the
  # headless program runs above.
  program_runs='screenshot|xvfb|import_render|DialogOutcome|HandOver|Preferences.TheFontSize|UsageReportRun|StartErrors|FilterRoad.RealProgram|FilterMessages.RealProgram'
  # One of them bounds the time the program takes to notice that its host
  # was killed and quit; recording whole stacks at every allocation and
  # release of the window's teardown takes longer than that bound, so it
  # runs with the fast unwinder (its own leaks are not what it checks).
  timed_quit='FilterRoad.RealProgramAndHostKilled'
  # The fuzz suite's replay programs: every seed and every reproducer once,
  # each a test of its reader's folder and of the label fuzz.
  fuzz_replays="$(sed -n 's/^lumetra_add_fuzz_harness(\([a-z-]*\).*/fuzz_replay_\1/p' "$root"/tests/fuzz/CMakeLists.txt | tr '-' '_' | tr '\n' ' ')"
  LUMETRA_BUILD_DIR="$root/build-asan" LUMETRA_BUILD_TARGETS="$fuzz_replays" "$root/scripts/build.sh"
  cd "$root/build-asan"
  ctest --output-on-failure --parallel "$jobs" --timeout 600 -L 'base|imageio|ipc|plugins|app|ui' -E "$program_runs"
  ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" \
    ctest --output-on-failure --timeout 600 -L 'base|imageio|ipc|plugins|app|ui' -R "$program_runs" -E "$timed_quit"
  ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" ctest --output-on-failure --timeout 600 -R "$timed_quit"
  # The replays of the readers the labels above leave out (setting documents, manifest).
  ctest --output-on-failure --parallel "$jobs" --timeout 600 -L fuzz -LE 'base|imageio|ipc|plugins|app|ui'
  # Each window test program once more as one process: ctest gives every
  # case a process of its own, so what one case leaves for the event loop
  # (a widget deleted later, say) never meets the next case's window
  # there. The cases that start a program of their own ran above. Leaks
  # were checked case by case; without that check the fast unwinder serves
  # (whole stacks at every allocation make a whole program take an hour).
  whole_skip="-$(sed 's/[^|]*/*&*/g; s/|/:/g' <<<"$program_runs")"
  whole_run() {
    local log="$1.whole.log"
    if (cd "$(dirname "$1")" && ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" "$1" --gtest_filter="$2") >"$log" 2>&1; then
      echo "== $(basename "$1") passed as one process"
    else
      tail -80 "$log"
      echo "== $(basename "$1") failed as one process (whole output: $log)"
      return 1
    fi
  }
  export -f whole_run
  for name in $ui_tests; do
    find "$root/build-asan/tests/ui" -type f -perm -u+x -name "$name"
  done | xargs -P "$jobs" -I{} bash -c 'whole_run "$1" "$2"' _ {} "$whole_skip"
)
timed "AddressSanitizer and UndefinedBehaviorSanitizer (base, imageio, ipc, plugins, app, ui)" asan_run

tsan_run() (
  render_tests="render_engine_tests render_passes_tests render_effects_tests render_lensblur_tests"
  LUMETRA_BUILD_DIR="$root/build-tsan" LUMETRA_BUILD_TARGETS="params_tests library_tests $render_tests" \
    "$root/scripts/build.sh" -DLUMETRA_TSAN=ON -DLUMETRA_BUILD_BENCH=OFF "${lean[@]}"
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp"
  # The readers' fuzz replays run under AddressSanitizer; this build has none.
  (cd "$root/build-tsan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -L 'params|library|render' -LE fuzz)
)
timed "ThreadSanitizer (params, library, render)" tsan_run
