#!/usr/bin/env bash
# Builds the program and runs it on a fresh copy of the demo installation in
# examples/demo/. The bundled originals are never touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/prerequisites.sh"
hdrsift_prerequisites $HDRSIFT_PROGRAM_PACKAGES
# Only the program: the tests are the test script's. A build folder made
# here first has them switched off, so that it needs no test packages.
if [ -f "$top/build/CMakeCache.txt" ]; then
  hdrsift_build "$top" hdr-sift
else
  HDRSIFT_CMAKE_OPTIONS="-DHDRSIFT_TESTS=OFF -DHDRSIFT_BENCH=OFF" hdrsift_build "$top" hdr-sift
fi

# The program makes the copy, maps C: to it and says where it is.
exec "$top/build/hdr-sift" --demo "$@"
