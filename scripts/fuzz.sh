#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang in build-fuzz/ and
# fuzzes each for a while. Fails when a target finds a crash, a sanitizer
# report, a hang or a blow-up of memory; the input is kept in
# build-fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#
# SECONDS per target (default $HDRSIFT_FUZZ_SECONDS, else 15); TARGET is a
# name such as capture or list (default: every target). Each target's corpus
# grows in build-fuzz/corpus/TARGET from one run to the next.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/prerequisites.sh"
hdrsift_prerequisites $HDRSIFT_PROGRAM_PACKAGES clang libclang-rt-14-dev

seconds=${1:-${HDRSIFT_FUZZ_SECONDS:-15}}
if [ $# -gt 0 ]; then shift; fi
case $seconds in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

build="$top/build-fuzz"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DHDRSIFT_FUZZ=ON -DHDRSIFT_TESTS=OFF -DHDRSIFT_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$t" ] && targets+=("${t##*/fuzz_}")
  done
fi

# The runs write and fsync their files at every input: a memory filesystem
# keeps that from being most of the time.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base="$build"
scratch=$(mktemp -d "$scratch_base/hdrsift-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/findings" "$build/logs"

failed=()
for name in "${targets[@]}"; do
  program="$build/tests/fuzz/fuzz_$name"
  [ -x "$program" ] || { echo "fuzz.sh: no target '$name' ($program)" >&2; exit 2; }
  corpus="$build/corpus/$name"
  log="$build/logs/$name.log"
  mkdir -p "$corpus"
  echo "== fuzz_$name: $seconds s"
  status=0
  TMPDIR="$scratch" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
    "$corpus" "$build/tests/fuzz/seeds/$name" >"$log" 2>&1 || status=$?
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$name FAILED with status $status; the end of $log:" >&2
    tail -n 60 "$log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
