#!/usr/bin/env bash
# Times whole headless runs of hdr-sift on generated TPK trees, each beside
# the tight floor of the same work, and prints one table.
#
#   bench/run.sh [PROGRAM] [--sizes "10000 100000 900000"] [--shapes "top below spread"]
#                [--runs N] [--seed N] [--timeout SECONDS] [--fast-disc] [--keep]
#
# PROGRAM   the hdr-sift to time; default: a Release build of this source
#           tree in the benchmark's own build folder (build-bench, or
#           $HDRSIFT_BENCH_BUILD), made or brought up to date first.
# --sizes   list record counts; each capture holds a tenth as many header lines
# --shapes  capture shapes of generate_tree (default all three):
#             top     the capture overlaps the list's top half-way
#             below   every captured number is below the list's lowest
#             spread  captured numbers spread through the whole list
# --runs    trials per shape and size (default 5)
# --seed    seed for generate_tree (default 1)
# --timeout a run that takes longer is stopped and reported (default 60)
# --fast-disc  put the trees on a disc in memory (tmpfs: /dev/shm, or one
#           mounted for the benchmark when run as root), whose flushes cost
#           next to nothing, so that the program's CPU work and fixed costs
#           show apart from the disc's
# --keep    keep the temporary trees and print where they are
#
# A trial, on a fresh copy of the tree each time (the copying is not timed,
# and the copy is flushed first so that no earlier writing is paid for):
#   the floor: tight_floor reads the list and the capture once, writes and
#              flushes a file of the new list's size, renames it into place
#              and flushes the directory, in one process;
#   the run:   one whole run of the program with drive C and the current
#              directory in the tree, the date 2026-12-20, and the keys "14"
#              (clean headers older than 14 days), Down (VK2BBS), Enter, "Y"
#              (tag bulletins) and Enter for the closing " Press a key ".
#              VK2BBS is the home BBS, so the private mail found in the
#              capture goes to MSG_PRIV without a further question.
# The floor and the run of a trial follow each other, so that both meet the
# same load of a shared machine; "ratio" is the median of the trials' own
# ratios, "spread" their lowest and highest. Times and peak resident memory
# come from time_run (wait4), which starts both the same way.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bench_build=${HDRSIFT_BENCH_BUILD:-$root/build-bench}

program=""
sizes="10000 100000 900000"
shapes="top below spread"
runs=5
seed=1
limit=60
keep=0
fast=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=${2:?--sizes needs a list}; shift 2 ;;
    --sizes=*) sizes=${1#--sizes=}; shift ;;
    --shapes) shapes=${2:?--shapes needs a list}; shift 2 ;;
    --shapes=*) shapes=${1#--shapes=}; shift ;;
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --runs=*) runs=${1#--runs=}; shift ;;
    --seed) seed=${2:?--seed needs a number}; shift 2 ;;
    --seed=*) seed=${1#--seed=}; shift ;;
    --timeout) limit=${2:?--timeout needs seconds}; shift 2 ;;
    --timeout=*) limit=${1#--timeout=}; shift ;;
    --build) shift ;;  # kept for old scripts: the benchmark always builds its own
    --keep) keep=1; shift ;;
    --fast-disc) fast=1; shift ;;
    -h|--help) sed -n '2,39p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) program=$1; shift ;;
  esac
done
sizes=${sizes//,/ }
shapes=${shapes//,/ }

# The benchmark's own build is Release, whatever the developer's build is.
if [ ! -f "$bench_build/CMakeCache.txt" ] || ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$bench_build/CMakeCache.txt"; then
  generator=()
  command -v ninja >/dev/null && [ ! -f "$bench_build/CMakeCache.txt" ] && generator=(-G Ninja)
  cmake -S "$root" -B "$bench_build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DHDRSIFT_TESTS=OFF \
    -DHDRSIFT_BENCH=ON >/dev/null
fi
echo "Building the benchmark's Release build in $bench_build ..."
cmake --build "$bench_build" --target hdr-sift generate_tree tight_floor time_run -j "${HDRSIFT_BENCH_JOBS:-4}" >/dev/null
tools=$bench_build/bench
if [ -z "$program" ]; then program=$bench_build/hdr-sift; fi
[ -x "$program" ] || { echo "run.sh: no program at $program" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

mounted=""
if [ "$fast" = 1 ]; then
  if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ]; then
    work=$(mktemp -d /dev/shm/hdrsift-bench.XXXXXX)
  elif [ "$(id -u)" = 0 ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-bench.XXXXXX")
    mount -t tmpfs -o size=4g,mode=700 hdrsift-bench "$work"
    mounted=$work
  else
    echo "run.sh: --fast-disc needs a writable tmpfs at /dev/shm, or root to mount one" >&2
    exit 1
  fi
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-bench.XXXXXX")
fi
cleanup() {
  if [ "$keep" = 0 ]; then
    rm -rf "${work:?}"/* 2>/dev/null || true
    if [ -n "$mounted" ]; then umount "$mounted"; fi
    rm -rf "$work"
  fi
}
trap cleanup EXIT

keys='14{Down}{Enter}Y{Enter}'
status=0
rows=()

echo "Program:   $program"
echo "Machine:   $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || echo unknown CPU)"
echo "Work tree: $work ($(stat -f -c %T "$work"))"
echo

# Numbers on stdin -> "median lowest highest".
stats() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.6f %.6f %.6f\n", m, v[1], v[NR] }'
}

# A fresh copy of the tree in $1 at $2, flushed.
fresh_tree() {
  rm -rf "$2" && cp -a "$1" "$2" && sync
}

# One run of the program on the tree in $1: "SECONDS KIB" on stdout. A run
# that fails is reported and ends the benchmark with status 1.
run_program() {
  local tree=$1 dir
  dir=$(dirname "$tree")
  local list=$tree/TPK/LISTS/VK2BBS.LST old_size rc=0 measured
  old_size=$(stat -c %s "$list")
  measured=$(
    cd "$tree"
    exec env -u HDRSIFT_SCREENS \
      HDRSIFT_KEYS="$keys" HDRSIFT_DRIVE_C="$tree" HDRSIFT_DATE=2026-12-20 \
      HDRSIFT_HEAP=879000000 HDRSIFT_KEYBUFFER="$dir/keybuffer" XDG_STATE_HOME="$dir/state" \
      "$tools/time_run" --timeout "$limit" --out "$dir/stdout.txt" --err "$dir/stderr.txt" -- "$program"
  ) || rc=$?

  local problem="" new_size
  new_size=$(stat -c %s "$list" 2>/dev/null || echo 0)
  if [ "$rc" = 124 ]; then
    problem="stopped after ${limit} s"
  elif [ "$rc" != 0 ]; then
    problem="exit status $rc: $(head -c 300 "$dir/stderr.txt")"
  elif [ $((new_size % 80)) != 0 ]; then
    problem="new VK2BBS.LST is $new_size bytes, not a multiple of 80"
  elif [ "$new_size" -le "$old_size" ]; then
    problem="new VK2BBS.LST ($new_size bytes) is not larger than the old one ($old_size bytes): no complete run"
  elif [ "$(stat -c %s "$tree/TPK/LISTS/VK2BBS.LS_" 2>/dev/null || echo -1)" != "$old_size" ]; then
    problem="the kept backup VK2BBS.LS_ does not hold the old list"
  elif [ -e "$tree/TPK/CAPTURE/VK2BBS" ] || [ ! -e "$tree/TPK/CAPTURE/VK2BB_" ]; then
    problem="the capture file was not renamed to VK2BB_"
  elif [ -e "$tree/TPK/HDR-SIFT.JNL" ] || ls "$tree"/TPK/LISTS/*'#' >/dev/null 2>&1; then
    problem="the journal or a rollback copy is left"
  fi
  if [ -n "$problem" ]; then
    echo "  FAILED for $(basename "$dir"): $problem" >&2
    [ "$keep" = 1 ] || echo "  (run again with --keep to look at the tree)" >&2
    return 1
  fi
  echo "$measured"
}

# The floor on the tree in $1, for a new list of $2 bytes: "SECONDS KIB".
run_floor() {
  local tree=$1
  "$tools/time_run" -- "$tools/tight_floor" "$tree/TPK/LISTS/VK2BBS.LST" "$tree/TPK/CAPTURE/VK2BBS" "$2" \
    "$tree/TPK/LISTS/VK2BBS.LST"
}

for shape in $shapes; do
  for records in $sizes; do
    lines=$((records / 10))
    dir=$work/$shape-$records
    mkdir -p "$dir"
    "$tools/generate_tree" "$dir/template" "$records" "$lines" --seed "$seed" --shape "$shape" | sed 's/^/  /'
    # The size of the list a run makes, for the floor to write.
    fresh_tree "$dir/template" "$dir/tree"
    if ! run_program "$dir/tree" >/dev/null; then
      status=1
      rows+=("$(printf '%-7s %8s %8s  %s' "$shape" "$records" "$lines" FAILED)")
      continue
    fi
    new_size=$(stat -c %s "$dir/tree/TPK/LISTS/VK2BBS.LST")
    : >"$dir/run.txt" && : >"$dir/floor.txt" && : >"$dir/ratio.txt"
    failed=0
    for ((i = 1; i <= runs; i++)); do
      fresh_tree "$dir/template" "$dir/tree"
      floor=$(run_floor "$dir/tree" "$new_size")
      fresh_tree "$dir/template" "$dir/tree"
      if ! run=$(run_program "$dir/tree"); then failed=1; break; fi
      echo "$run" >>"$dir/run.txt"
      echo "$floor" >>"$dir/floor.txt"
      awk -v r="${run%% *}" -v f="${floor%% *}" 'BEGIN { printf "%.6f\n", r / f }' >>"$dir/ratio.txt"
    done
    if [ "$failed" = 1 ]; then
      status=1
      rows+=("$(printf '%-7s %8s %8s  %s' "$shape" "$records" "$lines" FAILED)")
    else
      read -r run_s _ _ < <(awk '{ print $1 }' "$dir/run.txt" | stats)
      read -r floor_s _ _ < <(awk '{ print $1 }' "$dir/floor.txt" | stats)
      read -r ratio low high < <(stats <"$dir/ratio.txt")
      read -r peak _ _ < <(awk '{ print $2 / 1024 }' "$dir/run.txt" | stats)
      rows+=("$(printf '%-7s %8s %8s %9.1f %9.1f %7.2f %13s %9.1f' "$shape" "$records" "$lines" \
        "$(awk -v s="$run_s" 'BEGIN { print s * 1000 }')" "$(awk -v s="$floor_s" 'BEGIN { print s * 1000 }')" \
        "$ratio" "$(printf '%.2f-%.2f' "$low" "$high")" "$peak")")
    fi
    [ "$keep" = 1 ] || rm -rf "$dir"
  done
done

echo
printf '%-7s %8s %8s %9s %9s %7s %13s %9s\n' shape records lines "run ms" "floor ms" ratio "ratio spread" "peak MiB"
for row in "${rows[@]}"; do echo "$row"; done
echo "($(nproc) cores; medians of $runs trials; ratio: median of the per-trial ratios run/floor)"
exit $status
