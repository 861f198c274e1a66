#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   ./test.sh                  as described
#   BUILD_DIR=dir ./test.sh    build tree elsewhere (default: build/)
#   SETUP=linux ./test.sh      only the Linux and Octave plug-ins and their tests
#   ./test.sh -j4 -R gateway   further options for ctest, after the defaults
# The tests run as many at a time as there are processors; those that must
# not overlap say so in their properties (RUN_SERIAL, RESOURCE_LOCK,
# PROCESSORS).  With everything set up (not SETUP=linux), a comparison of
# bits with the .mexa64's that CTest skipped fails the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build_all.sh
cd "${BUILD_DIR:-build}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@" | tee "$log"
# With everything set up, every comparison of a deliverable's or a cross
# build's bits with the .mexa64's runs: one that CTest shows as skipped
# fails the run.
if [ "${SETUP:-all}" = all ] && grep -E '_same_bits_as_mexa64 \(Skipped\)' "$log"; then
  echo "test.sh: the comparisons above did not run" >&2
  exit 1
fi
