#!/usr/bin/env bash
# Runs the fuzz suite's libFuzzer programs (tests/fuzz) with AddressSanitizer
# and UndefinedBehaviorSanitizer, each for the same time, all at once:
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
# SECONDS defaults to 600; the harnesses are jpeg tiff png setting-document
# manifest link-record parameter-blob (default: all). LUMETRA_FUZZ_JOBS sets
# the worker processes of each fuzzer (default 1). Builds with clang into
# build-fuzz/ (or $LUMETRA_FUZZ_BUILD_DIR). Each fuzzer grows its corpus from
# the seeds in build-fuzz/fuzz-runs/<harness>/corpus, keeps going past a
# finding, and leaves what it found in build-fuzz/fuzz-runs/<harness>/findings
# and its log beside them; the last line of each log is printed at the end.
# A finding becomes a reproducer: add it to tests/fuzz/make_reproducers.py.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMETRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-600}"
shift || true
all=(jpeg tiff png setting-document manifest link-record parameter-blob)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")
jobs="${LUMETRA_FUZZ_JOBS:-1}"

command -v clang++ >/dev/null || { echo "fuzz.sh needs clang (scripts/install-deps.sh installs it)" >&2; exit 1; }
targets="fuzz_corpora"
for h in "${harnesses[@]}"; do targets+=" fuzz_${h//-/_}"; done
CC=clang CXX=clang++ LUMETRA_BUILD_DIR="$build" LUMETRA_BUILD_TARGETS="$targets" \
  "$root/scripts/build.sh" -DLUMETRA_FUZZ=ON -DLUMETRA_SANITIZE=ON -DLUMETRA_BUILD_BENCH=OFF

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
runs="$build/fuzz-runs"
pids=()
for h in "${harnesses[@]}"; do
  dir="$runs/$h"
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/tmp"
  cp -n "$build/tests/fuzz/seeds/$h/"* "$dir/corpus/" 2>/dev/null || true
  # Fork mode goes on past a crash, a timeout or an allocation over the
  # limit, so one finding does not end the run.
  (cd "$dir" && TMPDIR="$dir/tmp" "$build/tests/fuzz/fuzz_${h//-/_}" -fork="$jobs" -ignore_crashes=1 \
    -ignore_timeouts=1 -ignore_ooms=1 -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=256 -max_total_time="$seconds" \
    -artifact_prefix="$dir/findings/" corpus >"$dir/log" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for h in "${harnesses[@]}"; do
  printf '%-18s %s\n' "$h" "$(grep -E '^#[0-9]+' "$runs/$h/log" | tail -1)"
  n="$(find "$runs/$h/findings" -type f | wc -l)"
  [ "$n" -eq 0 ] || echo "$h: $n findings in $runs/$h/findings"
done
exit $status
