#!/usr/bin/env bash
# install_test.sh BUILD SOURCE VERSION MODE
#
# Installs the build into a temporary prefix with cmake --install and checks
# the installed tree against the source. MODE:
#   plain    the installed program is the built file, and it starts
#   strip    cmake --install --strip: the program is stripped, and it starts
#   version  the installed program's --version
# "It starts" means: on a copy of the installed demo, with the key script
# {AltX}, it shows the menu, ends with status 0, and its seal holds.
set -euo pipefail
build=$1 source=$2 version=$3 mode=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
docdir=$prefix/share/doc/hdr-sift

options=()
[ "$mode" = strip ] && options=(--strip)
cmake --install "$build" --prefix "$prefix" "${options[@]}" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install $build ${options[*]} failed"; }
program=$prefix/bin/hdr-sift
[ -x "$program" ] || fail "no executable $program"

if [ "$mode" = version ]; then
  status=0
  (cd "$tmp" && env -i HOME="$tmp" "$program" --version) >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" -eq 0 ] || fail "hdr-sift --version exited with $status: $(cat "$tmp/err")"
  first=$(head -n 1 "$tmp/out")
  [[ $first =~ ^hdr-sift\ ${version//./\\.}( |$) ]] ||
    fail "the first line of hdr-sift --version is '$first', not 'hdr-sift $version'"
  exit 0
fi

# Exactly these files, no more: a stray install rule shows up here.
expected=$( { printf '%s\n' bin/hdr-sift share/man/man1/hdr-sift.1.gz \
                share/doc/hdr-sift/README.md share/doc/hdr-sift/HDR-SIFT.CFG \
                share/doc/hdr-sift/changelog.gz share/doc/hdr-sift/copyright \
                share/doc/hdr-sift/examples/hdr-sift.service share/doc/hdr-sift/examples/hdr-sift.timer \
                share/doc/hdr-sift/examples/hdr-sift-serve.service share/hdr-sift/dos/HDR-SIFT.COM
              (cd "$source/examples" && find demo bbs -type f | sed 's|^|share/hdr-sift/|'); } | sort)
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] ||
  fail "installed files differ from the expected list:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
# The manual, compressed, names the files where this install put them.
cmp <(zcat "$prefix/share/man/man1/hdr-sift.1.gz") <(sed "s|/usr/share/|$prefix/share/|g" "$source/doc/hdr-sift.1") ||
  fail "the man page differs from doc/hdr-sift.1 with this prefix"
cmp "$docdir/README.md" "$source/README.md" || fail "README.md differs"
cmp "$docdir/HDR-SIFT.CFG" "$source/examples/demo/HDR-SIFT.CFG" || fail "HDR-SIFT.CFG differs"
demodir=$prefix/share/hdr-sift/demo
diff -r "$demodir" "$source/examples/demo" >&2 || fail "the installed demo differs from examples/demo"
diff -r "$prefix/share/hdr-sift/bbs" "$source/examples/bbs" >&2 ||
  fail "the installed BBS configurations differ from examples/bbs"

if [ "$mode" = strip ]; then
  readelf -SW "$program" | grep -q '\.symtab' && fail "cmake --install --strip left the symbol table in $program"
else
  cmp "$program" "$build/hdr-sift" || fail "the installed program is not the built one"
fi

copy=$tmp/C
cp -a "$demodir" "$copy"
status=0
(cd "$copy" && env -i HDRSIFT_KEYS='{AltX}' HDRSIFT_SCREENS="$tmp/screens" HDRSIFT_DRIVE_C="$copy" \
  HDRSIFT_DATE=2026-12-20 "$program") 2>"$tmp/err" || status=$?
[ "$status" -eq 0 ] || fail "the installed program exited with $status: $(cat "$tmp/err")"
grep -q "has been changed" "$tmp/screens" && fail "the installed program finds its seal broken"
grep -q "ADD_EXEC" "$tmp/screens" || fail "the installed program did not show the menu"
diff -r "$copy" "$demodir" >&2 || fail "showing the menu changed the demo tree"

# --check finds the installed BBS configurations beside the program: a
# LinFBB listing under the demo's FBB 7.00 configuration names LINFBB.CFG
# there.
printf '%s\r' 'VK2XYZ de VK3BBS BBS>' 'Msg#   TSLD  Size To    @Route  From   Date/Time Subject' \
  '41523  BN    2140 NEWS  @WW     VK3DEF 1219/0912 WIA News' >"$copy/TPK/CAPTURE/VK3BBS"
status=0
(cd "$copy" && env -i HDRSIFT_DRIVE_C="$copy" "$program" --check) >"$tmp/check" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "--check on a LinFBB capture exited with $status: $(cat "$tmp/check")"
shipped=$(realpath "$prefix/share/hdr-sift/bbs")/LINFBB.CFG
grep -qF "use $shipped as the advice says" "$tmp/check" ||
  fail "--check does not name $shipped: $(cat "$tmp/check")"

# --demo copies the installed demo and leaves it as it is.
status=0
(cd "$tmp" && env -i TMPDIR="$tmp" HDRSIFT_KEYS='{AltX}' "$program" --demo) 2>"$tmp/demo.err" || status=$?
[ "$status" -eq 0 ] || fail "the installed program's --demo exited with $status: $(cat "$tmp/demo.err")"
demo_copy=$(sed -n 's/^hdr-sift: the demo ran in \([^ ]*\) .*/\1/p' "$tmp/demo.err")
[ -n "$demo_copy" ] && [ -f "$demo_copy/TPK/CONFIG.TPK" ] || fail "--demo made no copy: $(cat "$tmp/demo.err")"
diff -r "$demodir" "$source/examples/demo" >&2 || fail "--demo changed the installed demo"
echo "install ($mode): $(wc -l <<<"$actual") files, the program starts with its seal intact"
