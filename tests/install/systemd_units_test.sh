#!/usr/bin/env bash
# systemd_units_test.sh PROGRAM SOURCE: the example user units are ones
# systemd accepts, and the service's command line is one the program takes.
# Where systemd-analyze is missing the check of the units is skipped
# (exit 77); the command line is checked either way.
set -euo pipefail
program=$1
source=$2
units=$source/examples/systemd
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-units.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The service names the installed program; here it is the one just built.
exec_start=$(sed -n 's/^ExecStart=//p' "$units/hdr-sift.service")
[ "${exec_start%% *}" = /usr/bin/hdr-sift ] || fail "ExecStart does not start /usr/bin/hdr-sift: $exec_start"
read -r -a words <<<"${exec_start#* }"
# Without a configuration anywhere the batch run stops with its own line,
# after its options were read: a bad option would be a usage line.
status=0
(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" "$program" "${words[@]}") >"$work/out" 2>"$work/err" || status=$?
grep -q "^hdr-sift: no configuration file: looked for HDR-SIFT.CFG" "$work/err" ||
  fail "the service's options are not taken: $(cat "$work/err")"

# The serve unit's command line too: without a configuration it stops with
# the same line.
serve_start=$(sed -n 's/^ExecStart=//p' "$units/hdr-sift-serve.service")
[ "${serve_start%% *}" = /usr/bin/hdr-sift ] || fail "ExecStart does not start /usr/bin/hdr-sift: $serve_start"
read -r -a serve_words <<<"${serve_start#* }"
status=0
(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" "$program" "${serve_words[@]}") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q "^hdr-sift: no configuration file: looked for HDR-SIFT.CFG" "$work/err" ||
  fail "the serve service's options are not taken ($status): $(cat "$work/err")"

command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing: the units are not checked"; exit 77; }
sed "s|/usr/bin/hdr-sift|$program|" "$units/hdr-sift.service" >"$work/hdr-sift.service"
cp "$units/hdr-sift.timer" "$work/hdr-sift.timer"
sed "s|/usr/bin/hdr-sift|$program|" "$units/hdr-sift-serve.service" >"$work/hdr-sift-serve.service"
(cd "$work" && systemd-analyze verify --man=no ./hdr-sift.service ./hdr-sift.timer ./hdr-sift-serve.service) >"$work/verify" 2>&1 ||
  fail "systemd-analyze verify: $(cat "$work/verify")"
[ ! -s "$work/verify" ] || fail "systemd-analyze verify warns: $(cat "$work/verify")"
echo "ok: the units verify and the service's options are taken"
