# Sourced by the other scripts: makes sure the Debian packages of the build
# are there, installing them when run as root.
HDRSIFT_PACKAGES="cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev tmux ncurses-term"

hdrsift_missing_packages() {
  local missing="" p
  for p in $HDRSIFT_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}

hdrsift_prerequisites() {
  local missing
  missing=$(hdrsift_missing_packages)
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

hdrsift_build() {
  local top="$1"
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    ninja -C "$top/build"
}
