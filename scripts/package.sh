#!/usr/bin/env bash
# Builds the Debian package and checks it.
#
#   scripts/package.sh
#
# Makes a release build in build-package/, runs cpack -G DEB there, and
# checks the package: its control fields (name, version, section, the
# Depends that dpkg-shlibdeps found), its contents, and the program unpacked
# from it with dpkg -x, which must start on a copy of the packaged demo with
# its seal intact although the package strips it.
#
# Run as root with CI set (a throw-away CI machine), it also installs the
# package with apt-get, runs hdr-sift from PATH the same way and removes the
# package again. Anywhere else it leaves the system's packages alone and
# says so. The package is left in build-package/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/prerequisites.sh"
# dpkg-shlibdeps (dpkg-dev) and file find the package's dependencies.
hdrsift_prerequisites $HDRSIFT_PROGRAM_PACKAGES dpkg-dev file

fail() { echo "package.sh: FAIL: $*" >&2; exit 1; }

build="$top/build-package"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHDRSIFT_TESTS=OFF -DHDRSIFT_BENCH=OFF >/dev/null
ninja -C "$build"
rm -f "$build"/hdr-sift_*.deb
(cd "$build" && cpack -G DEB) || fail "cpack -G DEB failed"

version=$(sed -n 's/^#define HDRSIFT_VERSION "\(.*\)"$/\1/p' "$build/generated/hdrsift_version.h")
deb="$build/hdr-sift_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack made no $deb"

# ---- control fields ----
info=$(dpkg-deb --info "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[ "$(field Package)" = hdr-sift ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = hamradio ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer field"
[ -n "$(field Description)" ] || fail "no Description field"
depends=$(field Depends)
depended=$(sed -e 's/ *([^)]*)//g' -e 's/, */\n/g' <<<"$depends")
for library in libc6 libncursesw6 libtinfo6 libstdc++6 libgcc-s1; do
  grep -qxF "$library" <<<"$depended" || fail "Depends lacks $library: '$depends'"
done

# ---- contents: exactly these files ----
expected=$( { printf '%s\n' usr/bin/hdr-sift usr/share/man/man1/hdr-sift.1 \
                usr/share/doc/hdr-sift/README.md usr/share/doc/hdr-sift/HDR-SIFT.CFG \
                usr/share/doc/hdr-sift/examples/hdr-sift.service usr/share/doc/hdr-sift/examples/hdr-sift.timer
              (cd "$top/examples" && find demo -type f | sed 's|^|usr/share/hdr-sift/|'); } | sort)
contents=$(dpkg-deb --contents "$deb")
actual=$(awk '$1 ~ /^-/ { sub(/^\.\//, "", $NF); print $NF }' <<<"$contents" | sort)
[ "$actual" = "$expected" ] ||
  fail "the package's files differ from the expected list:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
grep -qE '^-rwxr-xr-x .* \./usr/bin/hdr-sift$' <<<"$contents" || fail "usr/bin/hdr-sift is not mode 0755"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-package.XXXXXX")
installed=""
cleanup() {
  [ -n "$installed" ] && DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq hdr-sift >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT

# start_check PROGRAM DEMO: the program starts on a copy of DEMO with the key
# script {AltX}, shows the menu, ends with status 0 and finds its seal
# intact; its --version names this version.
start_check() {
  local program=$1 demo=$2 copy status=0
  copy=$(mktemp -d "$scratch/C.XXXXXX")
  cp -a "$demo/." "$copy/"
  (cd "$copy" && env -i PATH="$PATH" HDRSIFT_KEYS='{AltX}' HDRSIFT_SCREENS="$copy.screens" \
    HDRSIFT_DRIVE_C="$copy" HDRSIFT_DATE=2026-12-20 "$program") 2>"$copy.err" || status=$?
  [ "$status" -eq 0 ] || fail "$program exited with $status: $(cat "$copy.err")"
  grep -q "has been changed" "$copy.screens" && fail "$program finds its seal broken"
  grep -q "ADD_EXEC" "$copy.screens" || fail "$program did not show the menu"
  status=0
  (cd "$copy" && env -i PATH="$PATH" HOME="$copy" "$program" --version) >"$copy.version" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$program --version exited with $status"
  [[ $(head -n 1 "$copy.version") =~ ^hdr-sift\ ${version//./\\.}( |$) ]] ||
    fail "$program --version says '$(head -n 1 "$copy.version")'"
}

# ---- the unpacked package ----
root="$scratch/root"
dpkg -x "$deb" "$root"
readelf -SW "$root/usr/bin/hdr-sift" | grep -q '\.symtab' && fail "the packaged program is not stripped"
start_check "$root/usr/bin/hdr-sift" "$root/usr/share/hdr-sift/demo"
echo "package.sh: $(basename "$deb") (Depends: $depends) unpacks and runs"

# ---- installed with apt-get, on a CI machine only ----
if [ "$(id -u)" -ne 0 ] || [ -z "${CI:-}" ]; then
  echo "package.sh: not installing it with apt-get: that is done as root with CI set"
  exit 0
fi
if dpkg-query -W -f='${Status}' hdr-sift 2>/dev/null | grep -q "install ok installed"; then
  fail "a hdr-sift package is already installed here; remove it first (apt-get remove hdr-sift)"
fi
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null || fail "apt-get install $deb failed"
[ "$(command -v hdr-sift)" = /usr/bin/hdr-sift ] || fail "hdr-sift on PATH is '$(command -v hdr-sift)'"
start_check hdr-sift /usr/share/hdr-sift/demo
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq hdr-sift >/dev/null || fail "apt-get remove hdr-sift failed"
installed=""
[ ! -e /usr/bin/hdr-sift ] || fail "apt-get remove left /usr/bin/hdr-sift"
echo "package.sh: installed with apt-get, ran from PATH, removed"
