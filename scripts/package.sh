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
# It never installs the package: the machine's own packages, a hdr-sift
# among them, stay as they are. Instead every Depends entry must be met by
# a package installed here, and lintian (pedantic) must find no error and no
# warning; as root with CI set, lintian is installed for that when missing.
# The package is left in build-package/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/prerequisites.sh"
# dpkg-shlibdeps (dpkg-dev) and file find the package's dependencies; nasm
# builds HDR-SIFT.COM, which the package always holds.
hdrsift_prerequisites $HDRSIFT_PROGRAM_PACKAGES dpkg-dev file nasm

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
for library in libc6 libncursesw6 libtinfo6 libtelnet2 libstdc++6 libgcc-s1; do
  grep -qxF "$library" <<<"$depended" || fail "Depends lacks $library: '$depends'"
done

# ---- contents: exactly these files ----
expected=$( { printf '%s\n' usr/bin/hdr-sift usr/share/man/man1/hdr-sift.1.gz \
                usr/share/doc/hdr-sift/README.md usr/share/doc/hdr-sift/HDR-SIFT.CFG \
                usr/share/doc/hdr-sift/changelog.gz usr/share/doc/hdr-sift/copyright \
                usr/share/doc/hdr-sift/examples/hdr-sift.service usr/share/doc/hdr-sift/examples/hdr-sift.timer \
                usr/share/doc/hdr-sift/examples/hdr-sift-serve.service usr/share/hdr-sift/dos/HDR-SIFT.COM
              (cd "$top/examples" && find demo bbs -type f | sed 's|^|usr/share/hdr-sift/|'); } | sort)
contents=$(dpkg-deb --contents "$deb")
actual=$(awk '$1 ~ /^-/ { sub(/^\.\//, "", $NF); print $NF }' <<<"$contents" | sort)
[ "$actual" = "$expected" ] ||
  fail "the package's files differ from the expected list:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
grep -qE '^-rwxr-xr-x .* \./usr/bin/hdr-sift$' <<<"$contents" || fail "usr/bin/hdr-sift is not mode 0755"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/hdrsift-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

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

# ---- Depends, against the packages of this machine ----
# Each entry "name (>= version)" must be met by an installed package.
while read -r entry; do
  [ -n "$entry" ] || continue
  name=${entry%% *}
  have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || fail "Depends names $name, which is not installed here"
  if [[ $entry =~ \(\>=\ ([^\)]*)\) ]]; then
    dpkg --compare-versions "$have" ge "${BASH_REMATCH[1]}" || fail "$name $have here is older than '$entry'"
  fi
done < <(sed 's/, */\n/g' <<<"$depends")
echo "package.sh: every Depends entry is met here"

# ---- lintian ----
if ! command -v lintian >/dev/null && [ "$(id -u)" -eq 0 ] && [ -n "${CI:-}" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq lintian >/dev/null 2>&1 || true
fi
if command -v lintian >/dev/null; then
  findings=$(lintian --pedantic --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian finds errors or warnings:"$'\n'"$(grep -v 'root privileges' <<<"$findings")"
  echo "package.sh: lintian (pedantic) finds no error and no warning"
else
  echo "package.sh: lintian is not installed here: the package is not checked with it"
fi
