#!/usr/bin/env bash
# manpage_test.sh PAGE: the man page formats without a single warning, for
# print (groff's default device) and for the terminal, as man shows it.
set -euo pipefail
page=$1
command -v groff >/dev/null ||
  { echo "FAIL: groff is missing; install it with: sudo apt-get install groff-base" >&2; exit 1; }
failed=0
for device in "" -Tutf8; do
  status=0
  out=$(groff -ww -z -man $device "$page" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    echo "FAIL: groff -ww -z -man $device $page (status $status):" >&2
    echo "$out" >&2
    failed=1
  fi
done
exit $failed
