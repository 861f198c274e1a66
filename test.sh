#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   ./test.sh                  as described
#   BUILD_DIR=dir ./test.sh    build tree elsewhere (default: build/)
#   SETUP=linux ./test.sh      only the Linux and Octave plug-ins and their tests
#   ./test.sh -j4 -R gateway   further options for ctest, after the defaults
# The tests run as many at a time as there are processors; those that must
# not overlap say so in their properties (RUN_SERIAL, RESOURCE_LOCK,
# PROCESSORS).
set -euo pipefail
cd "$(dirname "$0")"
scripts/build_all.sh
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@"
