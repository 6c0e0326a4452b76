#!/usr/bin/env bash
# Builds the program and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/prerequisites.sh"
hdrsift_prerequisites $HDRSIFT_PROGRAM_PACKAGES $HDRSIFT_TEST_PACKAGES
HDRSIFT_CMAKE_OPTIONS="-DHDRSIFT_TESTS=ON -DHDRSIFT_BENCH=ON -DHDRSIFT_WERROR=${HDRSIFT_WERROR:-OFF}" \
  hdrsift_build "$top"
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)"
