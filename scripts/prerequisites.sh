# Sourced by the other scripts: makes sure the Debian packages of the build
# are there, installing them when run as root.
#
# The program alone needs the first list; the tests need the second too.
HDRSIFT_PROGRAM_PACKAGES="cmake ninja-build g++ pkg-config libncurses-dev libtelnet-dev"
HDRSIFT_TEST_PACKAGES="libgtest-dev libgmock-dev libvterm-dev tmux ncurses-term groff-base dosfstools fusefat nasm dosbox fbb python3 iproute2"

hdrsift_missing_packages() {
  local missing="" p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}

# hdrsift_prerequisites PACKAGE...
hdrsift_prerequisites() {
  local missing
  missing=$(hdrsift_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq $missing >/dev/null || return 1
  else
    echo "These Debian packages are missing:$missing" >&2
    echo "Install them with: sudo apt-get install$missing" >&2
    return 1
  fi
}

# hdrsift_build TOP [TARGET...]: configures build/ once and builds the
# targets (everything when none are named). A first configure for the
# program alone leaves the tests out; the test script turns them on.
hdrsift_build() {
  local top="$1"
  shift
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${HDRSIFT_CMAKE_OPTIONS:-} >/dev/null &&
    ninja -C "$top/build" "$@"
}
