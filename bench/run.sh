#!/usr/bin/env bash
# Times whole headless runs of hdr-sift on generated TPK trees and sets each
# against copying the same files with cp -r.
#
#   bench/run.sh [PROGRAM] [--sizes "10000 100000 1000000"] [--seed N]
#                [--timeout SECONDS] [--build] [--keep]
#
# PROGRAM   the hdr-sift to time; default: build/hdr-sift beside this folder.
#           When it is missing (or with --build) the script builds hdr-sift in
#           the benchmark's own build folder and times that one.
# --sizes   list record counts; each capture holds a tenth as many header lines
# --seed    seed for generate_tree (default 1)
# --timeout a run that takes longer is stopped and reported (default 60)
# --keep    keep the temporary trees and print where they are
#
# For every size: a fresh tree from generate_tree in a temporary folder; the
# wall time of `cp -r` of that tree; then one whole run of the program with
# drive C and the current directory in the tree, the date 2026-12-20, and the
# keys: "14" (clean headers older than 14 days), Down (VK2BBS), Enter, "Y"
# (tag bulletins) and Enter for the closing " Press a key ". VK2BBS is the
# home BBS, so the private mail found in the capture goes to MSG_PRIV without
# a further question. Wall time comes from the shell's clock around the run,
# peak resident memory from /usr/bin/time.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bench_build=${HDRSIFT_BENCH_BUILD:-$root/build-bench}

program=""
sizes="10000 100000 1000000"
seed=1
limit=60
build_program=0
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=${2:?--sizes needs a list}; shift 2 ;;
    --sizes=*) sizes=${1#--sizes=}; shift ;;
    --seed) seed=${2:?--seed needs a number}; shift 2 ;;
    --seed=*) seed=${1#--seed=}; shift ;;
    --timeout) limit=${2:?--timeout needs seconds}; shift 2 ;;
    --timeout=*) limit=${1#--timeout=}; shift ;;
    --build) build_program=1; shift ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

for records in $sizes; do
  lines=$((records / 10))
  dir=$work/$records
  tree=$dir/tree
  mkdir -p "$dir"
  "$generator" "$tree" "$records" "$lines" --seed "$seed"
  list=$tree/TPK/LISTS/VK2BBS.LST
  old_size=$(stat -c %s "$list")

  start=$EPOCHREALTIME
  cp -r "$tree" "$dir/copy"
  cp_seconds=$(seconds_since "$start")
  rm -rf "$dir/copy"

  rc=0
  start=$EPOCHREALTIME
  (
    cd "$tree"
    exec env -u HDRSIFT_SCREENS \
      HDRSIFT_KEYS="$keys" HDRSIFT_DRIVE_C="$tree" HDRSIFT_DATE=2026-12-20 \
      HDRSIFT_HEAP=879000000 HDRSIFT_KEYBUFFER="$dir/keybuffer" \
      /usr/bin/time -f '%e %M' -o "$dir/time.txt" timeout "$limit" "$program" \
      >"$dir/stdout.txt" 2>"$dir/stderr.txt"
  ) || rc=$?
  run_seconds=$(seconds_since "$start")
  peak_kib=$(tail -n 1 "$dir/time.txt" | awk '{ print $2 }')
  peak_mib=$(awk -v k="${peak_kib:-0}" 'BEGIN { printf "%.1f", k / 1024 }')

  problem=""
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
  fi

  if [ -n "$problem" ]; then
    status=1
    echo "  FAILED for $records records: $problem" >&2
    [ "$keep" = 1 ] || echo "  (run again with --keep to look at the tree)" >&2
    rows+=("$(printf '%10s  %13s  %11s  %16s  %9s  %s' "$records" "$lines" "$run_seconds" "$peak_mib" "$cp_seconds" "FAILED")")
  else
    ratio=$(awk -v a="$run_seconds" -v b="$cp_seconds" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }')
    echo "  list $old_size -> $new_size bytes ($((old_size / 80)) -> $((new_size / 80)) records)"
    rows+=("$(printf '%10s  %13s  %11s  %16s  %9s  %10s' "$records" "$lines" "$run_seconds" "$peak_mib" "$cp_seconds" "$ratio")")
  fi
  [ "$keep" = 1 ] || rm -rf "$dir"
done

echo
printf '%10s  %13s  %11s  %16s  %9s  %10s\n' records "capture lines" "program s" "program peak MiB" "cp s" "program/cp"
for row in "${rows[@]}"; do echo "$row"; done
echo "($(nproc) cores; one run per size, single-threaded program)"
exit $status
