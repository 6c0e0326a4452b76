#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs every test there (unit, scenario, terminal). The
# first sanitizer report ends the process it happens in with status 86, a
# status the program never ends with itself, so the test that ran it fails.
#
#   scripts/sanitize.sh [CTEST-ARGUMENT...]    e.g. -R '^scenario\.'
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/prerequisites.sh"
hdrsift_prerequisites $HDRSIFT_PROGRAM_PACKAGES $HDRSIFT_TEST_PACKAGES
build="$top/build-asan"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHDRSIFT_SANITIZE=ON -DHDRSIFT_BENCH=OFF >/dev/null
ninja -C "$build"
# The scenario harness passes these three on to the program it runs.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:exitcode=86:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
# ncurses leaks the half-made screen of a newterm() that fails (an unknown
# TERM, before the display falls back to a known type); nothing outside
# ncurses can free it.
printf 'leak:new_prescr\n' >"$build/lsan.supp"
export LSAN_OPTIONS=exitcode=86:suppressions=$build/lsan.supp
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
