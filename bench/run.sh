#!/usr/bin/env bash
# Times whole headless runs of hdr-sift on generated TPK trees and sets each
# against the floor: the least work the same bytes need.
#
#   bench/run.sh [PROGRAM] [--sizes "10000 100000 900000"] [--runs N] [--seed N]
#                [--timeout SECONDS] [--build] [--keep]
#
# PROGRAM   the hdr-sift to time; default: build/hdr-sift beside this folder.
#           When it is missing (or with --build) the script builds hdr-sift in
#           the benchmark's own build folder and times that one.
# --sizes   list record counts; each capture holds a tenth as many header lines,
#           about half of them new
# --runs    runs of the program and of the floor per size (default 5); the
#           table shows the medians
# --seed    seed for generate_tree (default 1)
# --timeout a run that takes longer is stopped and reported (default 60)
# --keep    keep the temporary trees and print where they are
#
# For every size: a tree from generate_tree in a temporary folder. Then, RUNS
# times and in turns, on a fresh copy of that tree each time (the copying is
# not timed):
#   the floor: cp of the list to two new files, each followed by sync -d of
#              the copy (a run flushes what it writes), and cp of the capture
#              to a third: the bytes a run must move, moved by the kernel;
#   the run:   one whole run of the program with drive C and the current
#              directory in the tree, the date 2026-12-20, and the keys "14"
#              (clean headers older than 14 days), Down (VK2BBS), Enter, "Y"
#              (tag bulletins) and Enter for the closing " Press a key ".
#              VK2BBS is the home BBS, so the private mail found in the
#              capture goes to MSG_PRIV without a further question.
# Wall times come from the shell's clock, peak resident memory from
# /usr/bin/time; "ratio" is the median run over the median floor.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bench_build=${HDRSIFT_BENCH_BUILD:-$root/build-bench}

program=""
sizes="10000 100000 900000"
runs=5
seed=1
limit=60
build_program=0
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=${2:?--sizes needs a list}; shift 2 ;;
    --sizes=*) sizes=${1#--sizes=}; shift ;;
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --runs=*) runs=${1#--runs=}; shift ;;
    --seed) seed=${2:?--seed needs a number}; shift 2 ;;
    --seed=*) seed=${1#--seed=}; shift ;;
    --timeout) limit=${2:?--timeout needs seconds}; shift 2 ;;
    --timeout=*) limit=${1#--timeout=}; shift ;;
    --build) build_program=1; shift ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) program=$1; shift ;;
  esac
done
sizes=${sizes//,/ }

# /usr/bin/time (Debian package "time") measures the peak resident memory.
if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "Installing the Debian package time for /usr/bin/time ..."
    apt-get install -y time >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get install -y time >/dev/null; }
  fi
  if [ ! -x /usr/bin/time ]; then
    echo "run.sh: /usr/bin/time is missing; install the Debian package 'time' (apt-get install time)" >&2
    exit 1
  fi
fi

configure() {
  if [ ! -f "$bench_build/build.ninja" ]; then
    cmake -S "$root" -B "$bench_build" -G Ninja -DHDRSIFT_TESTS=OFF >/dev/null
  fi
}

configure
ninja -C "$bench_build" generate_tree >/dev/null
generator=$bench_build/bench/generate_tree

if [ -z "$program" ]; then
  program=$here/../build/hdr-sift
  [ -x "$program" ] || build_program=1
fi
if [ "$build_program" = 1 ]; then
  echo "Building hdr-sift in $bench_build ..."
  ninja -C "$bench_build" hdr-sift >/dev/null
  program=$bench_build/hdr-sift
fi
[ -x "$program" ] || { echo "run.sh: no program at $program" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-bench.XXXXXX")
if [ "$keep" = 0 ]; then trap 'rm -rf "$work"' EXIT; fi

keys='14{Down}{Enter}Y{Enter}'
status=0
rows=()

seconds_since() {  # start time from $EPOCHREALTIME -> elapsed seconds, 3 decimals
  awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'
}

echo "Program:   $program"
echo "Machine:   $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || echo unknown CPU)"
echo "Work tree: $work"
echo

median() {  # numbers on stdin -> their median, 3 decimals
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m }'
}

# One run of the program on the tree in $1; its wall time on stdout, its
# peak memory in KiB in $1/../peak.txt. A run that fails is reported and
# ends the benchmark with status 1.
run_program() {
  local tree=$1 dir
  dir=$(dirname "$tree")
  local list=$tree/TPK/LISTS/VK2BBS.LST old_size rc=0 start seconds
  old_size=$(stat -c %s "$list")
  start=$EPOCHREALTIME
  (
    cd "$tree"
    exec env -u HDRSIFT_SCREENS \
      HDRSIFT_KEYS="$keys" HDRSIFT_DRIVE_C="$tree" HDRSIFT_DATE=2026-12-20 \
      HDRSIFT_HEAP=879000000 HDRSIFT_KEYBUFFER="$dir/keybuffer" \
      /usr/bin/time -f '%e %M' -o "$dir/time.txt" timeout "$limit" "$program" \
      >"$dir/stdout.txt" 2>"$dir/stderr.txt"
  ) || rc=$?
  seconds=$(seconds_since "$start")
  tail -n 1 "$dir/time.txt" | awk '{ print $2 }' >>"$dir/peak.txt"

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
    echo "  FAILED for $(basename "$dir") records: $problem" >&2
    [ "$keep" = 1 ] || echo "  (run again with --keep to look at the tree)" >&2
    return 1
  fi
  echo "$seconds"
}

# The floor on the tree in $1: its wall time on stdout.
run_floor() {
  local tree=$1 out start
  out=$(dirname "$tree")/floor
  mkdir -p "$out"
  start=$EPOCHREALTIME
  cp "$tree/TPK/LISTS/VK2BBS.LST" "$out/list1" && sync -d "$out/list1"
  cp "$tree/TPK/LISTS/VK2BBS.LST" "$out/list2" && sync -d "$out/list2"
  cp "$tree/TPK/CAPTURE/VK2BBS" "$out/capture"
  seconds_since "$start"
  rm -rf "$out"
}

for records in $sizes; do
  lines=$((records / 10))
  dir=$work/$records
  mkdir -p "$dir"
  "$generator" "$dir/template" "$records" "$lines" --seed "$seed"
  old_size=$(stat -c %s "$dir/template/TPK/LISTS/VK2BBS.LST")
  : >"$dir/peak.txt"
  program_times=() floor_times=() failed=0
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$dir/tree" && cp -a "$dir/template" "$dir/tree" && sync
    floor_times+=("$(run_floor "$dir/tree")")
    rm -rf "$dir/tree" && cp -a "$dir/template" "$dir/tree" && sync
    if t=$(run_program "$dir/tree"); then program_times+=("$t"); else failed=1; break; fi
  done
  if [ "$failed" = 1 ]; then
    status=1
    rows+=("$(printf '%10s  %13s  %11s  %16s  %9s  %6s' "$records" "$lines" FAILED - - -)")
  else
    new_size=$(stat -c %s "$dir/tree/TPK/LISTS/VK2BBS.LST")
    echo "  list $old_size -> $new_size bytes ($((old_size / 80)) -> $((new_size / 80)) records); $runs runs"
    run_s=$(printf '%s\n' "${program_times[@]}" | median)
    floor_s=$(printf '%s\n' "${floor_times[@]}" | median)
    peak_mib=$(median <"$dir/peak.txt" | awk '{ printf "%.1f", $1 / 1024 }')
    ratio=$(awk -v a="$run_s" -v b="$floor_s" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    rows+=("$(printf '%10s  %13s  %11s  %16s  %9s  %6s' "$records" "$lines" "$run_s" "$peak_mib" "$floor_s" "$ratio")")
  fi
  [ "$keep" = 1 ] || rm -rf "$dir"
done

echo
printf '%10s  %13s  %11s  %16s  %9s  %6s\n' records "capture lines" "program s" "program peak MiB" "floor s" ratio
for row in "${rows[@]}"; do echo "$row"; done
echo "($(nproc) cores; medians of $runs runs per size; the program runs single-threaded)"
exit $status
