#!/usr/bin/env bash
# dosbox_test.sh PROGRAM HDR-SIFT.COM KEYTEST.COM DEMO CASE
#
# Runs served through real DOSBox (Debian's dosbox, headless through SDL's
# dummy drivers): `hdr-sift --serve` on the host, and in DOSBox KEYTEST.COM
# in TPK's place. It stores the keys of the case in the BIOS keyboard
# buffer, starts HDR-SIFT.COM as its child in C:\TPK and then writes what is
# left in the buffer, with the child's exit status, to D:\LEFT.BIN.
#
# Cases:
#   runs      a table of key scripts (the home BBS's run, another BBS's run
#             after the help, ADD_EXEC and Alt+X): each served run leaves the
#             tree byte for byte as the same headless run does, writes the
#             same screens, and leaves exactly the headless run's keystrokes
#             for TPK in the buffer (the home BBS: Alt+L, Enter, Down, Enter)
#   no-serve  without --serve, HDR-SIFT.COM says in one line that HDR-SIFT
#             is not running on Linux, exits with status 1 within its wait,
#             takes no key and leaves no file behind
#   killed    a run busy for a while keeps its DOS side; a second
#             HDR-SIFT.COM while a run is served is told the tree is busy;
#             DOSBox killed in the middle of the run: the run is put
#             back, and after the next start the tree is as before
#   serve-stopped  --serve stopped (SIGTERM) in the middle of a run: the run
#             is put back and HDR-SIFT.COM ends with its status; --serve
#             killed (SIGKILL): its run is put back all the same
#   hostile   a configuration name that is no DOS name, a damaged request
#             and a damaged answer: each side says so in one line, ends,
#             and no TPK file changes
#   lower     in a tree whose names are in lower case, every file the run
#             made opens by its DOS name once HDR-SIFT.COM has ended
# A missing dosbox or program fails the test and says why.
set -euo pipefail
program=$1 com=$2 keytest=$3 demo=$4 case=${5:-}
export LC_ALL=C

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dosbox >/dev/null || fail "dosbox is not installed (Debian: apt-get install dosbox)"
[ -x "$program" ] || fail "no program at $program"
[ -f "$com" ] || fail "no HDR-SIFT.COM at $com (is nasm installed? apt-get install nasm)"
[ -f "$keytest" ] || fail "no KEYTEST.COM at $keytest"
[ -d "$demo/TPK" ] || fail "no demo installation at $demo"

work=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-dosbox.XXXXXX")
serve_pid="" dosbox_pid=""
cleanup() {
  [ -z "$dosbox_pid" ] || kill -KILL "$dosbox_pid" 2>/dev/null || true
  if [ -n "$serve_pid" ]; then
    kill "$serve_pid" 2>/dev/null || true
    wait "$serve_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The same day and no user files for every run; DOSBox writes its own
# settings under HOME.
export HOME=$work/home HDRSIFT_DATE=2026-12-20 XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset HDRSIFT_KEYS HDRSIFT_SCREENS HDRSIFT_KEYBUFFER HDRSIFT_FAIL_STEP
mkdir -p "$HOME"

# new_tree DIR [lower]: a fresh copy of the demo, its TPK tree's names in
# lower case when asked.
new_tree() {
  cp -r "$demo" "$1"
  if [ "${2:-}" = lower ]; then
    local p
    find "$1/TPK" -depth -mindepth 0 | while read -r p; do
      local base dir
      base=$(basename "$p") dir=$(dirname "$p")
      [ "$base" = "${base,,}" ] || mv "$p" "$dir/${base,,}"
    done
  fi
}

# bios_keys SCRIPT: the key script as the BIOS buffer holds the keys,
# character then scan code, in hex.
bios_keys() {
  local s=$1 out=""
  while [ -n "$s" ]; do
    case $s in
      "{Enter}"*) out+="0d1c" s=${s#"{Enter}"} ;;
      "{Esc}"*) out+="1b01" s=${s#"{Esc}"} ;;
      "{Up}"*) out+="0048" s=${s#"{Up}"} ;;
      "{Down}"*) out+="0050" s=${s#"{Down}"} ;;
      "{F1}"*) out+="003b" s=${s#"{F1}"} ;;
      "{AltX}"*) out+="002d" s=${s#"{AltX}"} ;;
      "{"*) fail "bios_keys: no BIOS code for ${s%%\}*}}" ;;
      *) out+=$(printf '%02x00' "'${s:0:1}") s=${s:1} ;;
    esac
  done
  echo "$out"
}

# The files of a tree with their bytes, as one text to compare. The undo
# record names files by inode and time, which no two trees share: only its
# sizes are compared.
tree_text() {
  (cd "$1" && find . -type f | sort | while read -r f; do
    echo "== $f"
    if [ "${f##*/}" = HDR-SIFT.UND ] || [ "${f##*/}" = hdr-sift.und ]; then
      sed -E 's/[0-9]+,[0-9]+,([0-9]+),[0-9]+,[0-9]+/\1/g' "$f"
    else
      od -An -tx1 -v "$f"
    fi
  done)
}

# headless TREE SCRIPT OUT: the same run without DOSBox, in a terminal's
# place: OUT.screens, OUT.keys (hex) and OUT.status.
headless() {
  local status=0
  (cd "$1" && HDRSIFT_DRIVE_C="$1" HDRSIFT_KEYS="$2" HDRSIFT_SCREENS="$3.screens" \
    HDRSIFT_KEYBUFFER="$3.kb" "$program" >/dev/null 2>"$3.err") || status=$?
  echo "$status" >"$3.status"
  if [ -f "$3.kb" ]; then od -An -tx1 -v "$3.kb" | tr -d ' \n' >"$3.keys"; else : >"$3.keys"; fi
}

# start_serve TREE SCREENS: `hdr-sift --serve` for the tree, in the
# background, its messages in $work/serve.err.
start_serve() {
  (cd "$1" && HDRSIFT_DRIVE_C="$1" HDRSIFT_SCREENS="$2" exec "$program" --serve) >"$work/serve.out" 2>"$work/serve.err" &
  serve_pid=$!
  local i
  for i in $(seq 100); do
    grep -q serving "$work/serve.err" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "hdr-sift --serve did not start: $(cat "$work/serve.err")"
}

stop_serve() {
  kill -TERM "$serve_pid"
  wait "$serve_pid" || fail "hdr-sift --serve ended with status $? on SIGTERM"
  serve_pid=""
}

# dosbox_conf TREE DDIR SCRIPT [LINES...]: a DOSBox session that runs
# KEYTEST.COM with the keys of SCRIPT in C:\TPK, then LINES, then exits.
dosbox_conf() {
  local tree=$1 ddir=$2 script=$3
  shift 3
  mkdir -p "$ddir"
  cp "$com" "$ddir/HDR-SIFT.COM"
  cp "$keytest" "$ddir/KEYTEST.COM"
  bios_keys "$script" | xxd -r -p >"$ddir/KEYS.BIN"
  {
    printf '[sdl]\noutput=surface\n[cpu]\ncycles=max\n[autoexec]\n'
    printf 'mount c "%s"\nmount d "%s"\nc:\ncd \\TPK\n' "$tree" "$ddir"
    local line
    for line in "${PRE_LINES[@]}"; do printf '%s\n' "$line"; done
    printf 'D:\\KEYTEST.COM D:\\HDR-SIFT.COM > D:\\OUT.TXT\n'
    for line in "$@"; do printf '%s\n' "$line"; done
    printf 'exit\n'
  } >"$ddir/dosbox.conf"
}
PRE_LINES=()

run_dosbox() {  # DDIR
  timeout 60 dosbox -conf "$1/dosbox.conf" -noconsole >"$1/dosbox.log" 2>&1 ||
    fail "dosbox failed ($?): $(tail -5 "$1/dosbox.log")"
  [ -f "$1/LEFT.BIN" ] || fail "KEYTEST.COM wrote no LEFT.BIN"
}

left_status() { od -An -tu1 -N1 "$1/LEFT.BIN" | tr -d ' '; }
left_keys() { od -An -tx1 -v -j1 "$1/LEFT.BIN" | tr -d ' \n'; }

no_bridge_files() {
  local left
  left=$(find "$1" -iname 'HS-*.BRG' -o -name '.hs-host.tmp')
  [ -z "$left" ] || fail "bridge files left behind: $left"
}

# ---- runs ----
# name | key script | keystrokes left for TPK (hex), "" for none
RUNS=(
  "home-bbs|14{Down}{Enter}Y{Enter}|00260d0000500d00"
  "other-bbs-after-help|{F1}{Esc}{Down}{Down}{Enter}NN{Enter}|"
  "add-exec-and-alt-x|{Up}{Enter}{Enter}{AltX}|"
)

case_runs() {
  local row name script want
  for row in "${RUNS[@]}"; do
    IFS='|' read -r name script want <<<"$row"
    local dir=$work/$name
    mkdir -p "$dir"
    new_tree "$dir/headless"
    headless "$dir/headless" "$script" "$dir/h"
    [ "$(cat "$dir/h.status")" = 0 ] || fail "$name: the headless run ended with $(cat "$dir/h.status"): $(cat "$dir/h.err")"
    [ "$(cat "$dir/h.keys")" = "$want" ] || fail "$name: the headless run left keys $(cat "$dir/h.keys"), not $want"

    new_tree "$dir/served"
    start_serve "$dir/served" "$dir/s.screens"
    dosbox_conf "$dir/served" "$dir/d" "$script"
    run_dosbox "$dir/d"
    stop_serve
    [ "$(left_status "$dir/d")" = 0 ] || fail "$name: HDR-SIFT.COM ended with $(left_status "$dir/d"): $(cat "$work/serve.err")"
    [ "$(left_keys "$dir/d")" = "$want" ] || fail "$name: the BIOS buffer holds $(left_keys "$dir/d"), not $want"
    cmp -s "$dir/h.screens" "$dir/s.screens" || fail "$name: the served screens differ from the headless run's:
$(diff "$dir/h.screens" "$dir/s.screens" | head -20)"
    no_bridge_files "$dir/served"
    [ "$(tree_text "$dir/headless")" = "$(tree_text "$dir/served")" ] || fail "$name: the trees differ:
$(diff <(tree_text "$dir/headless") <(tree_text "$dir/served") | head -20)"
    echo "ok: $name"
  done
}

# ---- no --serve ----
case_no_serve() {
  new_tree "$work/tree"
  new_tree "$work/pristine"
  dosbox_conf "$work/tree" "$work/d" "{AltX}"
  local start end
  start=$(date +%s)
  run_dosbox "$work/d"
  end=$(date +%s)
  [ "$(left_status "$work/d")" = 1 ] || fail "HDR-SIFT.COM ended with $(left_status "$work/d"), not 1"
  [ $((end - start)) -le 14 ] || fail "HDR-SIFT.COM took $((end - start)) s, more than its 10 s wait"
  local out
  out=$(tr -d '\r' <"$work/d/OUT.TXT")
  [ "$(printf '%s\n' "$out" | grep -c .)" = 1 ] || fail "not one line: $out"
  grep -q 'HDR-SIFT is not running on Linux.*hdr-sift --serve' <<<"$out" || fail "unexpected message: $out"
  [ "$(left_keys "$work/d")" = 002d ] || fail "the key for TPK was taken: $(left_keys "$work/d")"
  no_bridge_files "$work/tree"
  diff -r "$work/pristine" "$work/tree" >/dev/null || fail "the tree changed: $(diff -r "$work/pristine" "$work/tree")"
  echo "ok: no-serve"
}

# ---- DOSBox killed, and a second HDR-SIFT.COM ----
case_killed() {
  new_tree "$work/tree"
  new_tree "$work/pristine"
  start_serve "$work/tree" "$work/s.screens"
  # Three keys: the run has its rollback copies and waits at the tagging
  # question when DOSBox is killed.
  dosbox_conf "$work/tree" "$work/a" "14{Down}{Enter}"
  dosbox -conf "$work/a/dosbox.conf" -noconsole >"$work/a/dosbox.log" 2>&1 &
  dosbox_pid=$!
  local i
  screens() { cat "$work/s.screens" 2>/dev/null | grep -c '=== screen' || true; }
  for i in $(seq 200); do
    [ "$(screens)" -ge 5 ] && break
    sleep 0.05
  done
  grep -q 'Automatically tag' "$work/s.screens" || fail "the served run did not reach its question"
  ! diff -r "$work/pristine" "$work/tree" >/dev/null || fail "the run had not begun to change the tree"

  # A run that does not look at the DOS side for a while (stopped here, as
  # it would be by a long merge) finds it still there afterwards.
  local run
  run=$(pgrep -P "$serve_pid") || fail "no served run to follow"
  kill -STOP "$run"
  sleep 4
  kill -CONT "$run"
  sleep 0.5
  ! grep -q 'put back' "$work/serve.err" || fail "a run busy for 4 s lost its DOS side: $(cat "$work/serve.err")"

  # The second HDR-SIFT.COM, in another DOSBox on the same tree.
  dosbox_conf "$work/tree" "$work/b" "{AltX}"
  run_dosbox "$work/b"
  [ "$(left_status "$work/b")" = 75 ] || fail "the second HDR-SIFT.COM ended with $(left_status "$work/b"), not 75"
  grep -q 'already running' "$work/b/OUT.TXT" || fail "the second was not told: $(cat "$work/b/OUT.TXT")"

  kill -KILL "$dosbox_pid"
  wait "$dosbox_pid" 2>/dev/null || true
  dosbox_pid=""
  for i in $(seq 200); do
    grep -q 'put back' "$work/serve.err" && break
    sleep 0.05
  done
  grep -q 'put back' "$work/serve.err" || fail "the served run was not put back: $(cat "$work/serve.err")"

  # The next start: Alt+X in the menu.
  dosbox_conf "$work/tree" "$work/c" "{AltX}"
  run_dosbox "$work/c"
  [ "$(left_status "$work/c")" = 0 ] || fail "the next start ended with $(left_status "$work/c"): $(cat "$work/serve.err")"
  stop_serve
  no_bridge_files "$work/tree"
  diff -r "$work/pristine" "$work/tree" >/dev/null || fail "the tree is not as before: $(diff -r "$work/pristine" "$work/tree")"
  echo "ok: killed"
}

# ---- --serve stopped or killed during a run ----
# start_to_question TREE DDIR: DOSBox in the background, its run waiting at
# the tagging question, with its rollback copies made.
start_to_question() {
  : >"$work/s.screens"
  dosbox_conf "$1" "$2" "14{Down}{Enter}"
  dosbox -conf "$2/dosbox.conf" -noconsole >"$2/dosbox.log" 2>&1 &
  dosbox_pid=$!
  local i
  for i in $(seq 200); do
    grep -q 'Automatically tag' "$work/s.screens" 2>/dev/null && break
    sleep 0.05
  done
  grep -q 'Automatically tag' "$work/s.screens" || fail "the served run did not reach its question"
}

case_serve_stopped() {
  new_tree "$work/tree"
  new_tree "$work/pristine"
  start_serve "$work/tree" "$work/s.screens"
  start_to_question "$work/tree" "$work/a"
  stop_serve
  local i
  for i in $(seq 200); do
    [ -f "$work/a/LEFT.BIN" ] && break
    sleep 0.05
  done
  wait "$dosbox_pid" || true
  dosbox_pid=""
  [ -f "$work/a/LEFT.BIN" ] || fail "HDR-SIFT.COM did not end when --serve was stopped"
  [ "$(left_status "$work/a")" = 143 ] || fail "HDR-SIFT.COM ended with $(left_status "$work/a"), not 143"
  no_bridge_files "$work/tree"
  diff -r "$work/pristine" "$work/tree" >/dev/null || fail "SIGTERM: the tree is not as before: $(diff -r "$work/pristine" "$work/tree")"

  start_serve "$work/tree" "$work/s.screens"
  start_to_question "$work/tree" "$work/b"
  local run
  run=$(pgrep -P "$serve_pid") || fail "no served run to follow"
  kill -KILL "$serve_pid"
  wait "$serve_pid" 2>/dev/null || true
  serve_pid=""
  for i in $(seq 200); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.05
  done
  ! kill -0 "$run" 2>/dev/null || fail "the served run outlived its --serve"
  kill -KILL "$dosbox_pid" 2>/dev/null || true
  wait "$dosbox_pid" 2>/dev/null || true
  dosbox_pid=""
  rm -f "$work/tree/TPK/HS-DOS.BRG" "$work/tree/TPK/HS-HOST.BRG"
  diff -r "$work/pristine" "$work/tree" >/dev/null || fail "SIGKILL: the tree is not as before: $(diff -r "$work/pristine" "$work/tree")"
  echo "ok: serve-stopped"
}

# ---- bad input on either side ----
case_hostile() {
  new_tree "$work/tree"
  new_tree "$work/pristine"
  start_serve "$work/tree" "$work/s.screens"
  # A name that would reach outside the current directory.
  dosbox_conf "$work/tree" "$work/a" "{AltX}"
  sed -i 's/D:\\HDR-SIFT.COM >/D:\\HDR-SIFT.COM ..\\EVIL.CFG >/' "$work/a/dosbox.conf"
  grep -q 'EVIL' "$work/a/dosbox.conf" || fail "the configuration name was not put on the line"
  run_dosbox "$work/a"
  [ "$(left_status "$work/a")" = 2 ] || fail "a hostile name ended with $(left_status "$work/a"), not 2: $(cat "$work/a/OUT.TXT" "$work/serve.err")"
  grep -q 'not a DOS file name' "$work/a/OUT.TXT" || fail "no reason given: $(cat "$work/a/OUT.TXT")"
  no_bridge_files "$work/tree"

  # A request that is not one, in the host's files.
  printf 'HSBR\001\001\075\000\001\000\000\000\377\000damaged' >"$work/tree/TPK/HS-DOS.BRG"
  local i
  refusals() { grep -c 'HS-DOS.BRG is refused' "$work/serve.err" || true; }
  for i in $(seq 100); do
    [ "$(refusals)" -ge 2 ] && break
    sleep 0.05
  done
  [ "$(refusals)" -ge 2 ] || fail "the damaged request was not reported: $(cat "$work/serve.err")"
  grep -q "HDR-SIFT: the message's length" "$work/tree/TPK/HS-HOST.BRG" || fail "no refusal was written"
  rm -f "$work/tree/TPK/HS-DOS.BRG" "$work/tree/TPK/HS-HOST.BRG"
  stop_serve

  # A damaged answer: no serve, but something writes HS-HOST.BRG for the
  # session that HDR-SIFT.COM asks for.
  dosbox_conf "$work/tree" "$work/b" "{AltX}"
  (
    for i in $(seq 400); do
      if [ -s "$work/tree/TPK/HS-DOS.BRG" ]; then
        session=$(od -An -tx1 -j6 -N2 "$work/tree/TPK/HS-DOS.BRG" | tr -d ' ')
        printf 'HSBR\001\001%b\005\000\000\000\004\000abcd\000\000' \
          "\\x${session:0:2}\\x${session:2:2}" >"$work/tree/TPK/HS-HOST.BRG"
        break
      fi
      sleep 0.01
    done
  ) &
  local writer=$!
  run_dosbox "$work/b"
  wait "$writer" || true
  [ "$(left_status "$work/b")" = 1 ] || fail "a damaged answer ended with $(left_status "$work/b"), not 1"
  grep -q 'HS-HOST.BRG is damaged' "$work/b/OUT.TXT" || fail "no reason given: $(cat "$work/b/OUT.TXT")"
  no_bridge_files "$work/tree"
  diff -r "$work/pristine" "$work/tree" >/dev/null || fail "the tree changed: $(diff -r "$work/pristine" "$work/tree")"
  echo "ok: hostile"
}

# ---- a tree in lower case ----
case_lower() {
  local script="14{Down}{Enter}Y{Enter}"
  # The names the run makes, from the same run in an upper-case tree.
  new_tree "$work/upper"
  (cd "$work/upper" && find TPK -type f | sort) >"$work/before"
  headless "$work/upper" "$script" "$work/h"
  local made
  made=$(cd "$work/upper" && find TPK -type f | sort | comm -13 "$work/before" -)
  [ -n "$made" ] || fail "the run made no new file"

  new_tree "$work/tree" lower
  start_serve "$work/tree" "$work/s.screens"
  local checks=() name
  for name in $made; do
    checks+=("if exist C:\\${name//\//\\} echo $name>> D:\\FOUND.TXT")
  done
  # DOSBox has read the directories before the run, as TPK has.
  PRE_LINES=("dir C:\\TPK\\LISTS > NUL" "dir C:\\TPK\\CAPTURE > NUL" "dir C:\\TPK > NUL")
  dosbox_conf "$work/tree" "$work/d" "$script" "${checks[@]}"
  PRE_LINES=()
  run_dosbox "$work/d"
  stop_serve
  [ "$(left_status "$work/d")" = 0 ] || fail "HDR-SIFT.COM ended with $(left_status "$work/d"): $(cat "$work/serve.err")"
  [ -n "$(cd "$work/tree" && find . -name 'vk2bbs.ls_')" ] || fail "the new names are not in lower case"
  local found
  found=$(tr -d '\r' <"$work/d/FOUND.TXT" 2>/dev/null | sort || true)
  [ "$found" = "$made" ] || fail "DOS opens only
$found
of
$made"
  no_bridge_files "$work/tree"
  echo "ok: lower"
}

case $case in
  runs) case_runs ;;
  no-serve) case_no_serve ;;
  killed) case_killed ;;
  serve-stopped) case_serve_stopped ;;
  hostile) case_hostile ;;
  lower) case_lower ;;
  *) fail "unknown case '$case' (runs, no-serve, killed, serve-stopped, hostile or lower)" ;;
esac
