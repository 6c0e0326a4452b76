#!/usr/bin/env bash
# fat_tree_test.sh PROGRAM DEMO [run|sweep]
#
# The demo run on a FAT file system mounted with FUSE (fusefat), as a TPK
# tree on a DOS disc or a memory card is. FAT through fusefat has no hard
# links and no modes, keeps no modification time set alone, cannot extend a
# file that existed when it was opened (O_APPEND, or a write past its end)
# and does not truncate one with O_TRUNC. So a run there takes the
# byte-copy paths of the journal and its rollback copies. It shows:
#   run    the batch run of the demo on FAT prints the same lines and leaves
#          exactly the files (names and bytes) that the same run leaves in
#          an ordinary directory, and the FAT file system passes fsck.fat;
#   sweep  each file step of that run in turn fails with disc full (101);
#          after that run and one further start, the tree on FAT is exactly
#          as before the run or exactly as after the undisturbed run, and
#          the file system passes fsck.fat.
# Without a mode it does both. It needs root, /dev/fuse, mkfs.fat
# (dosfstools) and fusefat. When the image cannot be made or mounted the
# test fails and says why.
set -euo pipefail
program=$1 demo=$2 mode=${3:-all}
export PATH=$PATH:/usr/sbin:/sbin
export LC_ALL=C

fail() { echo "FAIL: $*" >&2; exit 1; }
case $mode in run | sweep | all) ;; *) fail "unknown mode '$mode' (run, sweep or all)" ;; esac
[ -x "$program" ] || fail "no program at $program"
[ -d "$demo/TPK" ] || fail "no demo installation at $demo"

work=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-fat.XXXXXX")
mnt=$work/mnt
image=$work/disc.img
daemon=""

mounted() { grep -qs " $mnt fuse" /proc/mounts; }

# The FUSE daemon runs in the foreground as a child of this shell, so that
# it is ours to wait for and, if it hangs, to kill.
unmount() {
  [ -n "$daemon" ] || return 0
  if mounted && ! timeout -s KILL 5 umount "$mnt" 2>/dev/null; then
    # A daemon that no longer answers holds the mount: killing it ends the
    # connection, and then the mount can go.
    kill -9 "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
    timeout -s KILL 5 umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
  fi
  local i
  for i in $(seq 200); do
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.01
  done
  kill -9 "$daemon" 2>/dev/null || true
  wait "$daemon" 2>/dev/null || true
  daemon=""
}
cleanup() {
  unmount
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: the test stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
set -E
trap 'exit 1' INT TERM HUP

[ "$(id -u)" -eq 0 ] || fail "mounting a FAT image with FUSE needs root here"
[ -c /dev/fuse ] || fail "/dev/fuse is missing: FUSE is not available"
command -v mkfs.fat >/dev/null || fail "mkfs.fat is missing (Debian package dosfstools)"
command -v fsck.fat >/dev/null || fail "fsck.fat is missing (Debian package dosfstools)"
command -v fusefat >/dev/null || fail "fusefat is missing (Debian package fusefat)"

# mount_image IMAGE: mounts it read-write on $mnt.
mount_image() {
  mkdir -p "$mnt"
  fusefat -f -s -o rw+ "$1" "$mnt" >"$work/fusefat.log" 2>&1 &
  daemon=$!
  local i
  for i in $(seq 500); do
    mounted && return 0
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.01
  done
  fail "fusefat -o rw+ $1 $mnt did not mount: $(cat "$work/fusefat.log")"
}

# check_disc IMAGE: the unmounted image passes fsck.fat; the report goes to
# $work/fsck.log.
check_disc() {
  fsck.fat -n "$1" >"$work/fsck.log" 2>&1 && return 0
  sed -i '/^fsck.fat /d' "$work/fsck.log"
  return 1
}

# The tree as text: every entry by name and type, and each file's hash; the
# undo record's by its lines with the identities (device, inode, time) that
# differ from disc to disc blanked out. A file system that stops answering
# ends the test here.
manifest() {
  (cd "$1" && {
    timeout -s KILL 20 find . -mindepth 1 ! -type f -printf '%P %y\n'
    timeout -s KILL 20 find . -type f ! -iname HDR-SIFT.UND -exec sha256sum {} + |
      sed -E 's|^([0-9a-f]{64})  \./(.*)$|\2 f \1|'
    timeout -s KILL 20 find . -type f -iname HDR-SIFT.UND -printf '%P\n' | while read -r record; do
      echo "$record f $(awk -F'\t' -v OFS='\t' 'NF == 4 || NF == 5 { if ($3 != "-") $3 = "id"; if ($4 != "-") $4 = "id" } 1' \
        "$record" | sha256sum | cut -c1-64)"
    done
  } | sort) || fail "could not read the tree in $1"
}

# hdr_sift DIR [VAR=VALUE...] -- ARGS...: the program in DIR, with drive C:
# and HOME there and the demo's date. A run that hangs is killed.
hdr_sift() {
  local dir=$1 env=()
  shift
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  (cd "$dir" && exec timeout -s KILL 20 env -i PATH="$PATH" HOME="$dir" HDRSIFT_DRIVE_C="$dir" XDG_STATE_HOME="$work/state" \
    HDRSIFT_DATE=2026-12-20 "${env[@]}" "$program" "$@")
}
batch=(--batch VK2BBS --clean 14 --tag yes)

# The run in an ordinary directory gives the image of the tree after it.
plain=$work/plain
cp -r "$demo" "$plain"
before=$(manifest "$plain")
status=0
hdr_sift "$plain" HDRSIFT_FAIL_STEP=count -- "${batch[@]}" >"$work/plain.out" 2>"$work/plain.err" || status=$?
[ "$status" -eq 0 ] || fail "the demo run in an ordinary directory exited with $status: $(cat "$work/plain.err")"
after=$(manifest "$plain")
[ "$after" != "$before" ] || fail "the demo run in an ordinary directory changed nothing"

# The image with the demo on it is made once; each run gets a copy of it.
# (No volume label: fusefat lists the label as a file.)
base=$work/base.img
mkfs.fat -C -F 16 "$base" 32768 >"$work/mkfs.log" 2>&1 ||
  fail "mkfs.fat could not make a 32 MiB FAT image: $(cat "$work/mkfs.log")"
mount_image "$base"
cp -r "$demo/." "$mnt/" 2>"$work/cp.err" || fail "cp -r $demo onto FAT failed: $(cat "$work/cp.err")"
on_fat=$(manifest "$mnt")
unmount
[ "$on_fat" = "$before" ] ||
  fail "the demo copied onto FAT is not the demo:"$'\n'"$(diff <(echo "$before") <(echo "$on_fat") || true)"
check_disc "$base" || fail "the FAT file system is damaged after copying the demo onto it: $(cat "$work/fsck.log")"

# oneline FILE: its first 200 characters, on one line.
oneline() { head -c 200 "$1" | tr -s '\n' ' '; }

# describe MANIFEST: where the tree stands against the two images.
describe() {
  if [ "$1" = "$before" ]; then echo before
  elif [ "$1" = "$after" ]; then echo after
  else echo neither
  fi
}

if [ "$mode" != sweep ]; then
  cp --sparse=always "$base" "$image"
  mount_image "$image"
  status=0
  hdr_sift "$mnt" HDRSIFT_FAIL_STEP=count -- "${batch[@]}" >"$work/fat.out" 2>"$work/fat.err" || status=$?
  now=$(manifest "$mnt")
  unmount
  [ "$status" -eq 0 ] || fail "the demo run on FAT exited with $status: $(cat "$work/fat.err")"
  # The line that names the BBS's configuration file names it where it is.
  sed "s|$plain/|DIR/|" "$work/plain.out" >"$work/plain.lines"
  sed "s|$mnt/|DIR/|" "$work/fat.out" >"$work/fat.lines"
  cmp -s "$work/plain.lines" "$work/fat.lines" ||
    fail "the demo run on FAT printed other lines:"$'\n'"$(diff "$work/plain.lines" "$work/fat.lines" || true)"
  [ "$now" = "$after" ] ||
    fail "the demo run on FAT left other files than in an ordinary directory:"$'\n'"$(diff <(echo "$after") <(echo "$now") || true)"
  check_disc "$image" || fail "the demo run left the FAT file system damaged: $(cat "$work/fsck.log")"
fi

if [ "$mode" != run ]; then
  # The sweep covers every step of the run as it goes on FAT.
  cp --sparse=always "$base" "$image"
  mount_image "$image"
  hdr_sift "$mnt" HDRSIFT_FAIL_STEP=count -- "${batch[@]}" >/dev/null 2>"$work/count.err" || true
  unmount
  steps=$(sed -n 's/^hdr-sift: \([0-9]*\) file steps$/\1/p' "$work/count.err")
  [ -n "$steps" ] || fail "HDRSIFT_FAIL_STEP=count printed no step count: $(cat "$work/count.err")"
  [ "$steps" -gt 10 ] || fail "only $steps file steps on FAT: $(cat "$work/count.err")"
  problems=()
  for step in $(seq 1 "$steps"); do
    cp --sparse=always "$base" "$image"
    mount_image "$image"
    status=0
    hdr_sift "$mnt" HDRSIFT_FAIL_STEP="$step:101" -- "${batch[@]}" >/dev/null 2>"$work/step.err" || status=$?
    now=$(manifest "$mnt")
    first=$(describe "$now")
    # A further start puts back what an interrupted run left; Enter answers
    # the " Press a key " after its report, or does nothing at the menu.
    again=0
    hdr_sift "$mnt" HDRSIFT_KEYS='{Enter}{AltX}' -- >/dev/null 2>"$work/again.err" || again=$?
    now=$(manifest "$mnt")
    state=$(describe "$now")
    unmount
    wrong=()
    case $status in 0 | 1 | 4) ;; *) wrong+=("the failed run ended with status $status") ;; esac
    [ "$again" -eq 0 ] || wrong+=("the next start ended with status $again: $(oneline "$work/again.err")")
    [ "$state" != neither ] || wrong+=("the tree is neither as before nor as after the run; against before: $(
      diff <(echo "$before") <(echo "$now") | grep '^[<>]' | head -n 4 | tr '\n' ' ' || true)")
    check_disc "$image" || wrong+=("the FAT file system is damaged: $(head -n 2 "$work/fsck.log" | tr -s ' \n' ' ')")
    if [ "${#wrong[@]}" -gt 0 ]; then
      problems+=("step $step:101 (exit $status, tree $first; next start exit $again, tree $state): $(
        printf '%s; ' "${wrong[@]}")the run said: $(oneline "$work/step.err")")
    fi
  done
  if [ "${#problems[@]}" -gt 0 ]; then
    printf '%s\n' "${problems[@]}" >&2
    fail "${#problems[@]} of the $steps failed steps on FAT went wrong"
  fi
fi
exit 0
