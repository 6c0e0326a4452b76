#!/usr/bin/env bash
# The key-to-screen round trip of a run served to HDR-SIFT.COM in DOSBox:
# from a key taken from DOSBox's BIOS keyboard buffer to the changed screen
# in its text video memory, with cycles=max.
#
#   bench/dos_latency.sh [PROGRAM] [--sessions N]
#
# PROGRAM     the hdr-sift to serve with (default build/hdr-sift)
# --sessions  DOSBox sessions (default 5); each moves the menu's selection
#             down and up seven times (14 timed keys) and ends with Alt+X.
#
# HDR-SIFT.COM is assembled with -DBENCH, which times each key on the timer
# chip and writes the times to BENCH.BIN; KEYTEST.COM stores the keys as TPK
# would. Needs dosbox and nasm. Prints the count, median, 90th percentile
# and largest time in milliseconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$top/build/hdr-sift sessions=5
while [ $# -gt 0 ]; do
  case $1 in
    --sessions) sessions=$2; shift 2 ;;
    *) program=$1; shift ;;
  esac
done
command -v dosbox >/dev/null || { echo "dos_latency.sh: dosbox is not installed" >&2; exit 2; }
command -v nasm >/dev/null || { echo "dos_latency.sh: nasm is not installed" >&2; exit 2; }
[ -x "$program" ] || { echo "dos_latency.sh: no program at $program" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-dosbench.XXXXXX")
serve_pid=""
cleanup() {
  [ -z "$serve_pid" ] || { kill "$serve_pid" 2>/dev/null || true; wait "$serve_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home HDRSIFT_DATE=2026-12-20 XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset HDRSIFT_KEYS HDRSIFT_SCREENS HDRSIFT_KEYBUFFER
mkdir -p "$HOME" "$work/d"
nasm -f bin -DBENCH -I"$top/dos/" -o "$work/d/HDR-SIFT.COM" "$top/dos/hdr-sift.asm"
nasm -f bin -I"$top/dos/" -o "$work/d/KEYTEST.COM" "$top/tests/dosbox/keytest.asm"
# Down, Up seven times, then Alt+X, as the BIOS buffer holds them.
printf '%s' "$(printf '00500048%.0s' 1 2 3 4 5 6 7)002d" | xxd -r -p >"$work/d/KEYS.BIN"
cp -r "$top/examples/demo" "$work/tree"
(cd "$work/tree" && HDRSIFT_DRIVE_C="$work/tree" exec "$program" --serve) 2>"$work/serve.err" &
serve_pid=$!
sleep 0.3
cat >"$work/d/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
cycles=max
[autoexec]
mount c "$work/tree"
mount d "$work/d"
c:
cd \\TPK
D:\\KEYTEST.COM D:\\HDR-SIFT.COM
copy BENCH.BIN D:\\BENCH.BIN
del BENCH.BIN
exit
CONF
: >"$work/times"
for i in $(seq "$sessions"); do
  rm -f "$work/d/BENCH.BIN"
  timeout 60 dosbox -conf "$work/d/dosbox.conf" -noconsole >/dev/null 2>&1
  [ -s "$work/d/BENCH.BIN" ] || { echo "dos_latency.sh: session $i timed nothing: $(cat "$work/serve.err")" >&2; exit 1; }
  od -An -tu2 -v "$work/d/BENCH.BIN" | tr -s ' ' '\n' | grep . >>"$work/times"
done
sort -n "$work/times" | awk '
  { t[NR] = $1 / 10 }
  END {
    if (NR == 0) exit 1
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    p = t[int(NR * 0.9 + 0.999)]
    printf "key-to-screen round trip, %d keys: median %.1f ms, 90%% %.1f ms, largest %.1f ms\n", NR, m, p, t[NR]
  }'
